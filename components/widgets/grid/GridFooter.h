#pragma once

#include <QString>
#include <QWidget>

class DataGrid;
class GridColumn;

// The footer under the rows.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(DataGrid *grid);

    QString text(const GridColumn *column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
};

// The number format of a footer: the first run of 0 and # in `format` takes the number.
QString formatFooterCount(const QString &format, int count);
