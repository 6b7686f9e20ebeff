/*
 * Draws, beneath the table, one box for each visible column that has a footer count format,
 * holding the grid's displayed row count and lined up with the header sections.
 */
#include "components/widgets/grid/GridFooter.h"

#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QTableView>

QString formatFooterCount(const QString &format, int count)
{
    // Only the first run of 0 and # is replaced, by the plain number with no padding: "Rows: 000"
    // with 7 gives "Rows: 7"; a format with neither character comes back unchanged.
    const qsizetype start = format.indexOf(QRegularExpression(QStringLiteral("[0#]")));
    if (start < 0)
        return format;
    qsizetype end = start;
    while (end < format.size() && (format[end] == u'0' || format[end] == u'#'))
        ++end;
    return format.left(start) + QString::number(count) + format.mid(end);
}

GridFooter::GridFooter(DataGrid *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QString GridFooter::text(const GridColumn *column) const
{
    if (!column || column->footerCountFormat().isEmpty())
        return QString();
    return formatFooterCount(column->footerCountFormat(), m_grid->model()->displayedCount());
}

QSize GridFooter::sizeHint() const
{
    // One table row tall plus 6 px for the box's 3 px margins above and below.
    return QSize(100, m_grid->tableView()->verticalHeader()->defaultSectionSize() + 6);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    const QTableView *view = m_grid->tableView();
    const QHeaderView *header = view->horizontalHeader();
    // The offset of the table's viewport from the footer's left edge, so boxes line up with the
    // columns whatever sits left of the viewport; sectionViewportPosition adds the horizontal
    // scroll.
    const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    for (GridColumn *column : m_grid->columns()) {
        const QString value = text(column);
        // Columns with no format, or hidden ones, get no box.
        if (value.isEmpty() || !column->isVisible())
            continue;
        const int logical = column->index();
        const QRect cell(origin + header->sectionViewportPosition(logical) + 1, 3, header->sectionSize(logical) - 2,
                         height() - 6);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(cell.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(value, Qt::ElideRight, cell.width() - 5));
    }
}
