#pragma once

#include <QWidget>

class DataGrid;
class QCheckBox;
class QLabel;
class QToolButton;

// Under the footer while a filter is set: a button that drops it, a box that switches it off and on, and
// the filter in words.
class GridFilterBox : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBox(DataGrid *grid);

    void refresh();
    QString text() const;

private:
    DataGrid *m_grid;
    QToolButton *m_clear;
    QCheckBox *m_enabled;
    QLabel *m_text;
};
