#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class DataGrid;
class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QVBoxLayout;

// The rows of a data grid one at a time: a tool bar steps through the rows in the order the grid shows
// them (its filter and sort included) by moving the grid's focused row and holds the owner's commands; a
// read-only field with the position follows it, kept whole where the card is narrow. Both lie above a
// content widget in which the owner shows the focused row.
class CardView : public QWidget
{
    Q_OBJECT

public:
    explicit CardView(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    void setGrid(DataGrid *grid);

    QToolBar *toolBar() const { return m_toolBar; }
    // To the previous and the next displayed row; nothing at either end.
    QAction *priorAction() const { return m_prior; }
    QAction *nextAction() const { return m_next; }
    // A command of the owner's, after the ones added before it and before the position field.
    void addCommand(QAction *action);

    // The position field, with its caption on the tool bar in front of it, 204 pixels wide unless its
    // text needs more. Its text is the format filled with the number of displayed rows, then the 1-based
    // position of the focused one (0 and 0 for an empty grid), "%d" or "%D" for each.
    QLineEdit *positionField() const { return m_position; }
    void setPositionCaption(const QString &caption);
    void setPositionFormat(const QString &format);
    int count() const;
    int position() const;

    // The widget below the tool bar; taken into the card's layout, not owned beyond Qt's parenting.
    QWidget *content() const { return m_content; }
    void setContent(QWidget *content);

    void prior();
    void next();

signals:
    void positionChanged(int position, int count);

private:
    void refresh();

    QPointer<DataGrid> m_grid;
    QToolBar *m_toolBar;
    QToolBar *m_positionBar;
    QAction *m_prior;
    QAction *m_next;
    QAction *m_positionAnchor;
    QLabel *m_positionCaption;
    QLineEdit *m_position;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QString m_format;
};
