/*
 * Draws the vertical row header of a DataGrid as a narrow, fixed, non-clickable strip of raised
 * header sections, one per display row. Only the section whose index equals the grid's focused
 * display row gets a mark. That mark depends on the grid's data set: an upright bar with
 * cross-pieces while the data set is in Edit or Insert state, and otherwise the style's
 * right-pointing arrow.
 */
#include "components/widgets/grid/GridIndicator.h"

#include "components/db/TUniQuery.h"
#include "components/widgets/grid/DataGrid.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

GridIndicator::GridIndicator(DataGrid *grid)
    : QHeaderView(Qt::Vertical, grid)
    , m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize GridIndicator::sizeHint() const
{
    // The width is fixed at 14 pixels, which leaves room for the 9-pixel mark, and the height
    // comes from the base header.
    return QSize(14, QHeaderView::sizeHint().height());
}

void GridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.state |= QStyle::State_Enabled | QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // Every row except the focused one is drawn as a plain section.
    if (logicalIndex != m_grid->focusedDisplayRow())
        return;
    const TUniQuery *query = m_grid->DataSet();
    const bool editing = query && (query->State() == DataSetState::Edit || query->State() == DataSetState::Insert);
    // Saving and restoring the painter keeps the pen set for the bar from carrying over into later
    // sections.
    painter->save();
    const QColor ink = palette().color(QPalette::ButtonText);
    const QPoint c = rect.center();
    if (editing) {
        // An upright bar with short cross-pieces: the row holds changes not yet written.
        painter->setPen(QPen(ink, 1));
        painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
        painter->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
    } else {
        QStyleOption arrow;
        arrow.initFrom(this);
        // This is a 9 by 9 box centred on the section, running from c-4 to c+4 on both axes.
        arrow.rect = QRect(c.x() - 4, c.y() - 4, 9, 9);
        arrow.palette.setColor(QPalette::ButtonText, ink);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, this);
    }
    painter->restore();
}
