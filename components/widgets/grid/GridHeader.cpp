/*
 * A horizontal header for the grid whose captions carry a sort arrow and, for filterable columns,
 * a filter button, and which can show a filter row one table row high beneath them. Sections are
 * painted only in the caption band of captionHeight, and paintEvent then draws the filter row from
 * the grid's filter-row texts, or a hint when all are empty. A press in the filter row opens a
 * QLineEdit over the cell: Enter applies it and keeps it open, Escape discards it, and Down or
 * losing focus applies and closes it. A press on the filter button opens a popup of fixed choices
 * and the column's distinct values, and the one chosen is set as the column's filter on the model.
 */
#include "components/widgets/grid/GridHeader.h"

#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "texts/LibraryTextIds.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString text(TextId id)
{
    return TextRegistry::instance().text(id);
}

int rowHeightOf(const DataGrid *grid)
{
    return grid->tableView()->verticalHeader()->defaultSectionSize();
}

} // namespace

GridHeader::GridHeader(DataGrid *grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    // Clicking sorts and sections can be dragged to reorder columns; the sort mark itself is
    // painted by paintSection.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(8);
    setTextElideMode(Qt::ElideRight);
}

GridColumn *GridHeader::columnAt(int logical) const
{
    return m_grid->model()->column(logical);
}

void GridHeader::setFilterRowVisible(bool on)
{
    // Hiding the row discards an open filter editor without applying it.
    m_filterRow = on;
    if (!on)
        closeFilterEditor(false);
    updateGeometry();
    if (QAbstractItemView *view = m_grid->tableView())
        view->updateGeometry();
    // The table lays its header out from the header's size hint.
    QMetaObject::invokeMethod(m_grid->tableView(), "updateGeometries", Qt::QueuedConnection);
    viewport()->update();
}

void GridHeader::setHint(const QString &hint)
{
    m_hint = hint;
    viewport()->update();
}

int GridHeader::captionHeight() const
{
    // The base class hint knows nothing of the filter row, so it gives the caption band's height.
    return QHeaderView::sizeHint().height();
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // With the filter row shown, the header is one table row taller.
    if (m_filterRow)
        size.rheight() += rowHeightOf(m_grid);
    return size;
}

QRect GridHeader::filterButtonRect(int logical) const
{
    const GridColumn *column = columnAt(logical);
    if (!column || !column->isFilterable() || logical < 0)
        return QRect();
    // The button is square, at most 14 px, 2 px inside the section's right edge and centred in the
    // caption band: with a caption height of 22 it is 14 px and sits 4 px from the top.
    const int size = std::min(14, captionHeight() - 4);
    const int right = sectionViewportPosition(logical) + sectionSize(logical) - 2;
    return QRect(right - size, (captionHeight() - size) / 2, size, size);
}

QRect GridHeader::filterCellRect(int logical) const
{
    // In viewport coordinates, so it follows horizontal scrolling: the whole section width, under
    // the caption band.
    return QRect(sectionViewportPosition(logical), captionHeight(), sectionSize(logical), rowHeightOf(m_grid));
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const GridColumn *column = columnAt(logicalIndex);
    if (!column)
        return;
    // `rect` spans the whole header height, filter row included; only its caption band is painted
    // here.
    const QRect top(rect.x(), rect.y(), rect.width(), captionHeight());
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = top;
    option.section = logicalIndex;
    option.text = column->caption();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.state |= QStyle::State_Enabled | QStyle::State_Raised;
    if (!isEnabled())
        option.state &= ~QStyle::State_Enabled;
    const int visual = visualIndex(logicalIndex);
    // The position in visual order lets the style draw the ends of the header row.
    option.position = count() == 1 ? QStyleOptionHeader::OnlyOneSection
                      : visual == 0 ? QStyleOptionHeader::Beginning
                      : visual == count() - 1 ? QStyleOptionHeader::End
                                              : QStyleOptionHeader::Middle;
    option.sortIndicator = QStyleOptionHeader::None;
    // Ascending is stored as SortDown and drawn below as an up arrow, so ascending order shows an
    // up arrow.
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;

    // The section and its caption, leaving room on the right for the sort mark and the filter button.
    const QRect button = filterButtonRect(logicalIndex);
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeader label = option;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    // Room kept right of the caption: 16 px for a 14 px button and 12 more for a 9 px sort mark,
    // so the label ends 30 px short of the right edge.
    int reserved = button.isValid() ? button.width() + 2 : 0;
    const int arrowSize = std::min(top.height() / 2, 9);
    if (option.sortIndicator != QStyleOptionHeader::None)
        reserved += arrowSize + 3;
    label.rect.setRight(top.right() - reserved - 2);
    label.text = fontMetrics().elidedText(label.text, Qt::ElideRight, std::max(label.rect.width(), 0));
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    if (option.sortIndicator != QStyleOptionHeader::None) {
        QStyleOption arrow = option;
        // The sort arrow sits just left of the filter button, inside the room kept above.
        arrow.rect = QRect(top.right() - reserved + 1, top.center().y() - arrowSize / 2, arrowSize, arrowSize);
        style()->drawPrimitive(option.sortIndicator == QStyleOptionHeader::SortDown ? QStyle::PE_IndicatorArrowUp
                                                                                    : QStyle::PE_IndicatorArrowDown,
                               &arrow, painter, this);
    }
    if (button.isValid()) {
        // A column with a filter set on the model gets its button boxed in the highlight colour,
        // with a darker arrow.
        const bool active = m_grid->model()->filter(column).has_value();
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = button.adjusted(2, 3, -2, -3);
        painter->save();
        if (active) {
            painter->setPen(palette().color(QPalette::Highlight));
            painter->setBrush(palette().color(QPalette::Highlight).lighter(170));
            painter->drawRect(button.adjusted(0, 0, -1, -1));
            arrow.palette.setColor(QPalette::ButtonText, palette().color(QPalette::Highlight).darker(130));
            arrow.palette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight).darker(130));
        }
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
        painter->restore();
    }
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    // The base class paints the sections first; the filter row is then painted over the band under
    // the captions.
    QHeaderView::paintEvent(event);
    if (!m_filterRow)
        return;
    QPainter painter(viewport());
    const int top = captionHeight();
    const int height = rowHeightOf(m_grid);
    const QRect row(0, top, viewport()->width(), height);
    painter.fillRect(row, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(row.bottomLeft(), row.bottomRight());

    bool anyText = false;
    // Cells are walked in visual order, skipping hidden sections.
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        const QRect cell = filterCellRect(logical);
        painter.setPen(palette().color(QPalette::Midlight));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const QString value = m_grid->filterRowText(columnAt(logical));
        if (value.isEmpty())
            continue;
        anyText = true;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(cell.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(value, Qt::ElideRight, cell.width() - 6));
    }
    // The hint shows only when no cell has text and no editor is open; the cell lines are blanked
    // first so it runs across the whole row, leaving the bottom line.
    if (!anyText && !m_editor) {
        painter.fillRect(row.adjusted(0, 0, 0, -1), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(row.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, m_hint);
    }
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos.x());
    if (event->button() == Qt::LeftButton && logical >= 0) {
        // Any left press in the filter row is consumed, even on a column that cannot be filtered,
        // so it never reaches the base class's click, move or resize handling.
        if (m_filterRow && pos.y() >= captionHeight()) {
            // The release that follows is swallowed too, so the base class never sees half a
            // click.
            m_swallowRelease = true;
            if (const GridColumn *column = columnAt(logical); column && column->isFilterable())
                editFilterCell(logical);
            return;
        }
        if (filterButtonRect(logical).contains(pos)) {
            m_swallowRelease = true;
            showValueList(logical);
            return;
        }
    }
    // Other presses go to the base class for sorting, moving and resizing.
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Drops exactly one release, the one after a press handled above.
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos.x());
    // Double-clicks on the filter row or on a filter button are ignored so the base class does not
    // act on them.
    if ((m_filterRow && pos.y() >= captionHeight()) || filterButtonRect(logical).contains(pos))
        return;
    QHeaderView::mouseDoubleClickEvent(event);
}

void GridHeader::editFilterCell(int logical)
{
    GridColumn *column = columnAt(logical);
    if (!m_filterRow || !column || !column->isFilterable())
        return;
    // A second press on the column being edited just refocuses its editor; a press on another
    // column first applies and closes the open one.
    if (m_editor && m_editorColumn == logical) {
        m_editor->setFocus();
        return;
    }
    closeFilterEditor(true);
    // The column's values are read while the learner types, not after Enter.
    m_grid->model()->prepareFilter(column);
    auto *editor = new QLineEdit(viewport());
    editor->setFrame(false);
    if (column->valueKind() == ColumnFilter::ValueKind::Number)
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), editor));
    editor->setText(m_grid->filterRowText(column));
    editor->selectAll();
    // The header sees the editor's keys and focus changes through eventFilter.
    editor->installEventFilter(this);
    m_editor = editor;
    m_editorColumn = logical;
    placeFilterEditor();
    // The editor is the context of these connections, so they end when it is deleted; until then
    // it follows its section when sections are resized or moved.
    connect(this, &QHeaderView::sectionResized, editor, [this] { placeFilterEditor(); });
    connect(this, &QHeaderView::sectionMoved, editor, [this] { placeFilterEditor(); });
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    viewport()->update();
}

void GridHeader::placeFilterEditor()
{
    if (m_editor)
        m_editor->setGeometry(filterCellRect(m_editorColumn).adjusted(1, 1, -1, -1));
}

bool GridHeader::applyFilterEditor()
{
    // Returns false when no editor is open; otherwise applies its text and leaves it open.
    if (!m_editor)
        return false;
    GridColumn *column = columnAt(m_editorColumn);
    if (column)
        m_grid->setFilterRowText(column, m_editor->text());
    viewport()->update();
    return true;
}

void GridHeader::closeFilterEditor(bool apply)
{
    if (!m_editor)
        return;
    // m_editor is cleared and the filter removed before the text is applied, so anything triggered
    // while applying, including the queued focus-out check, finds no editor to close again.
    QLineEdit *editor = m_editor;
    m_editor = nullptr;
    editor->removeEventFilter(this);
    if (apply) {
        if (GridColumn *column = columnAt(m_editorColumn))
            m_grid->setFilterRowText(column, editor->text());
    }
    m_editorColumn = -1;
    editor->hide();
    // Deleted later because this can run inside the editor's own key event.
    editor->deleteLater();
    viewport()->update();
}

bool GridHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter applies without closing; Escape discards and Down applies, and both of those
            // close the editor and hand focus back to the table.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                applyFilterEditor();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closeFilterEditor(false);
                m_grid->tableView()->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                closeFilterEditor(true);
                m_grid->tableView()->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the cell applies what it holds, as Enter does.
            QMetaObject::invokeMethod(this, [this] {
                // Queued so focus has settled: the editor closes only if focus did not come back
                // to it.
                if (m_editor && !m_editor->hasFocus())
                    closeFilterEditor(true);
            }, Qt::QueuedConnection);
        }
    }
    // Everything not consumed above goes to the base class.
    return QHeaderView::eventFilter(watched, event);
}

void GridHeader::showValueList(int logical)
{
    GridColumn *column = columnAt(logical);
    if (!column || !column->isFilterable())
        return;
    // An open filter editor is applied before the list opens.
    closeFilterEditor(true);
    const QList<QVariant> values = m_grid->model()->distinctValues(column);
    // The list starts with three fixed choices, so value i sits on row i + 3.
    QStringList captions = {text(LibraryText::FilterShowAll), text(LibraryText::FilterShowBlanks),
                            text(LibraryText::FilterShowNonBlanks)};
    for (const QVariant &value : values)
        captions.append(value.toString());

    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("gridValueList"));
    // Deleted when it closes, which takes the list, its model and the connections made on it
    // along.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *list = new QListView(popup);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(new QStringListModel(captions, list));
    layout->addWidget(list);
    // Falls back to the font height when the list reports no row height.
    const int lineHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : fontMetrics().height() + 4;
    // At most 15 lines are shown, and the popup is at least 160 px or the section width, whichever
    // is wider.
    const int lines = std::min(int(captions.size()), 15);
    const int width = std::max(sectionSize(logical), 160);
    popup->resize(width, lines * lineHeight + 6);

    const auto choose = [this, popup, column, values](const QModelIndex &index) {
        const int row = index.row();
        std::optional<ColumnFilter> filter;
        // Row 0, show all, leaves `filter` empty and so clears the column's filter; row 5 picks
        // values.at(2).
        if (row == 1)
            filter = ColumnFilter{ColumnFilter::Operator::Blank, QVariant()};
        else if (row == 2)
            filter = ColumnFilter{ColumnFilter::Operator::NonBlank, QVariant()};
        else if (row > 2)
            filter = ColumnFilter{ColumnFilter::Operator::Equal, values.at(row - 3)};
        // The popup is closed before the model is changed.
        popup->close();
        m_grid->model()->setFilter(column, filter);
    };
    connect(list, &QListView::clicked, popup, choose);
    // clicked covers the mouse, activated the keyboard.
    connect(list, &QListView::activated, popup, choose);

    // Opens under the caption band at the section's left edge.
    QPoint at = viewport()->mapToGlobal(QPoint(sectionViewportPosition(logical), captionHeight()));
    if (const QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        // Kept on screen horizontally; if it would run past the bottom, it opens above the header
        // instead.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        if (at.y() + popup->height() > area.bottom())
            at.setY(std::max(area.top(), at.y() - captionHeight() - popup->height()));
    }
    popup->move(at);
    popup->show();
    list->setFocus();
}
