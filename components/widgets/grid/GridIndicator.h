#pragma once

#include <QHeaderView>

class DataGrid;

// The row indicator: the focused row gets an arrow, or an editing mark while its changes are not posted.
class GridIndicator : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridIndicator(DataGrid *grid);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    DataGrid *m_grid;
};
