/*
 * Provides the widgets that make up a data grid around its GridModel: the table view, the caption
 * header with its filter row and value lists, the row indicator, the cell delegate, the footer,
 * the filter box and a popup that borrows a widget. Every part holds the owning DataGrid and finds
 * a column by taking a logical section or model column number as an index into the model's
 * columns, hidden ones included. User actions go two ways: cell actions to the grid (userToggled,
 * userStepped, userButton, showPopup, beginRowEdit), and filter actions straight to the model
 * (setFilter, clearFilter, setFilterEnabled). The table view records the editor the delegate
 * creates, so that an open editor can be committed or closed on demand.
 */
#include "components/widgets/grid/GridParts.h"

#include "components/db/TUniQuery.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/TcxImageList.h"
#include "texts/LibraryTextIds.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Inside ElidedLabel and GridFooter the bare name text() resolves to the class's own member, which
// hides this helper; only GridView and GridHeader reach it.
QString text(TextId id)
{
    return TextRegistry::instance().text(id);
}

// The filter row, the footer and the empty-grid notice all take their height from the data rows'
// default height, so they stay in step when the row height changes.
int rowHeightOf(const DataGrid *grid)
{
    return grid->tableView()->verticalHeader()->defaultSectionSize();
}

// A line of text that takes the width it is given and ends in an ellipsis where it does not fit, so that a
// long text never widens what holds it.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // A zero width hint means the layout never grows the label to fit its text; the height is kept
    // from QLabel so a line of text still fits.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    // The text is drawn by hand because QLabel would clip a long text rather than end it in an
    // ellipsis; a disabled label is drawn with the Disabled colour group, which is how
    // GridFilterBox::refresh greys it out.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

// Replaces the first run of '0' and '#' characters with the count and keeps the text around it; a
// format with no such character is returned unchanged. The count is not padded to the run's
// length: "Rows: 000" with 42 gives "Rows: 42", and with 5 gives "Rows: 5".
QString formatFooterCount(const QString &format, int count)
{
    const qsizetype start = format.indexOf(QRegularExpression(QStringLiteral("[0#]")));
    if (start < 0)
        return format;
    qsizetype end = start;
    // The run stops at the first other character, so in "##0.00" only "##0" is replaced: a count
    // of 7 gives "7.00". Later runs stay as written.
    while (end < format.size() && (format[end] == u'0' || format[end] == u'#'))
        ++end;
    return format.left(start) + QString::number(count) + format.mid(end);
}

// ---- GridView ------------------------------------------------------------------------------------------

GridView::GridView(DataGrid *grid)
    : QTableView(grid)
    , m_grid(grid)
{
}

// Out-of-range columns, including -1 from an invalid index, give a null column and so count as not
// focusable.
bool GridView::focusable(int column) const
{
    const GridColumn *c = m_grid->model()->column(column);
    return c && c->isVisible() && c->isFocusable();
}

// The base chooses the next cell; while that cell's column takes no focus, the loop keeps stepping
// in the same direction through the columns in on-screen order. For up, down and page moves the
// new row keeps the starting column. The guard limits the walk to the number of columns. Example
// with columns A, B and C in that order where only A takes focus: Right from A reaches B, then C,
// then finds nothing further, and since the row is unchanged the cursor stays on A.
QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // Left and right step over columns that take no focus, as far as there is one that does.
    const QModelIndex start = currentIndex();
    for (int guard = 0; next.isValid() && !focusable(next.column()) && guard < model()->columnCount(); ++guard) {
        QModelIndex further = next;
        if (cursorAction == MoveLeft || cursorAction == MovePrevious || cursorAction == MoveHome) {
            // Neighbours are found through visual indexes because the header lets sections be
            // moved, so the column next on screen need not be the next logical one.
            const int v = horizontalHeader()->visualIndex(next.column());
            further = v > 0 ? next.sibling(next.row(), horizontalHeader()->logicalIndex(v - 1)) : QModelIndex();
        } else if (cursorAction == MoveRight || cursorAction == MoveNext || cursorAction == MoveEnd) {
            const int v = horizontalHeader()->visualIndex(next.column());
            further = v + 1 < model()->columnCount()
                          ? next.sibling(next.row(), horizontalHeader()->logicalIndex(v + 1))
                          : QModelIndex();
        } else {
            // Vertical and page moves land on the new row in the column the cursor came from,
            // skipping the column the base picked.
            further = start.isValid() ? next.sibling(next.row(), start.column()) : QModelIndex();
        }
        if (!further.isValid())
            return start.isValid() && start.row() == next.row() ? start : next.sibling(next.row(), start.column());
        next = further;
    }
    return next;
}

// When the new current cell is in a column that takes no focus, the current cell is moved within
// the same row to the previous column if that one takes focus, or else to the first column on
// screen that does.
void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A click on a column that takes no focus focuses its row, the focused column stays.
    if (current.isValid() && !focusable(current.column())) {
        int column = previous.isValid() && focusable(previous.column()) ? previous.column() : -1;
        for (int v = 0; column < 0 && v < model()->columnCount(); ++v) {
            if (focusable(horizontalHeader()->logicalIndex(v)))
                column = horizontalHeader()->logicalIndex(v);
        }
        if (column >= 0) {
            // setCurrentIndex calls back into currentChanged with the focusable cell, and that
            // call is the one the base and the grid see; the return keeps the redirected cell from
            // reaching them. If no column takes focus at all, the cell is passed on as it is.
            selectionModel()->setCurrentIndex(current.sibling(current.row(), column), QItemSelectionModel::NoUpdate);
            return;
        }
    }
    // The base commits an open editor into the row it belongs to, before the query moves on.
    QTableView::currentChanged(current, previous);
    m_grid->onViewCurrentChanged(current, previous);
}

void GridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // Selection changes that the grid causes itself while syncing with the query or reordering
    // rows are not reported, so selectionChanged only follows user-driven changes.
    if (!m_grid->m_syncing && !m_grid->m_reordering)
        emit m_grid->selectionChanged();
}

// Gives true when no editor is open or when the editor is gone afterwards. commitData runs the
// delegate's setModelData; if that already ended the editor, m_editor no longer matches and the
// commit counts as done. Otherwise the editor is closed, and false means an editor is still open
// and visible.
bool GridView::commitOpenEditor()
{
    QWidget *editor = m_editor;
    if (!editor)
        return true;
    commitData(editor);
    if (m_editor != editor)
        return true;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return m_editor.isNull() || !m_editor->isVisible();
}

// Forgetting the tracked editor before the base closes it is what commitOpenEditor checks to learn
// that the editor has gone.
void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == m_editor)
        m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
}

// These keys are taken only when no editor is open: while editing, the editor gets them first, so
// the first Esc closes the editor and only a later one reaches here.
void GridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const GridColumn *column = m_grid->model()->column(current.column());
    if (state() != EditingState && current.isValid() && column) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && column->kind() == GridColumn::Kind::Buttons && !column->buttons().isEmpty()) {
            // Enter in a button column presses the column's default button instead of moving or
            // starting an edit.
            m_grid->userButton(current, column->defaultButton());
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            // The second Esc: the editor is gone, and the row's unposted changes go too.
            TUniQuery *query = m_grid->DataSet();
            // With the query only browsing, Esc goes on to the base.
            if (query && (query->State() == DataSetState::Edit || query->State() == DataSetState::Insert)) {
                query->Cancel();
                return;
            }
        }
        if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)
            && column->kind() == GridColumn::Kind::Popup) {
            // showPopup takes a non-const column, while the model lookup above was kept const.
            m_grid->showPopup(const_cast<GridColumn *>(column));
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The columns are fitted after the base has resized the viewport, so fitColumns works with the
    // new width.
    m_grid->fitColumns();
}

void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The model's rows are display rows, so the notice shows both when nothing is loaded and when
    // the filter hides every row; it is drawn over the top two row heights of the empty viewport.
    if (model() && model()->rowCount() == 0) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        const int height = verticalHeader()->defaultSectionSize();
        painter.drawText(QRect(0, 0, viewport()->width(), height * 2), Qt::AlignCenter,
                         text(LibraryText::GridNoDataInfoText));
    }
}

// ---- GridHeader ----------------------------------------------------------------------------------------

GridHeader::GridHeader(DataGrid *grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    setSectionsClickable(true);
    // Movable sections are why the rest of the file converts between visual and logical indexes.
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(8);
    setTextElideMode(Qt::ElideRight);
}

// A logical section number is used directly as the model's column index.
GridColumn *GridHeader::columnAt(int logical) const
{
    return m_grid->model()->column(logical);
}

// Hiding the filter row drops an open filter editor without applying its text.
void GridHeader::setFilterRowVisible(bool on)
{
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

// The caption height is the base's height alone; sizeHint adds the filter row below it, so the
// caption, the filter button and the filter cells are all laid out from this value.
int GridHeader::captionHeight() const
{
    return QHeaderView::sizeHint().height();
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The added row makes the header taller; paintSection draws only the caption part of each
    // section and paintEvent draws the strip below.
    if (m_filterRow)
        size.rheight() += rowHeightOf(m_grid);
    return size;
}

// A square of at most 14 pixels, 2 pixels in from the section's right edge and centred in the
// caption. With a caption 24 pixels high it is 14 wide with its top at 5; with a caption 16 high
// it shrinks to 12 with its top at 2. Columns that cannot be filtered get an empty rect, which
// contains no point.
QRect GridHeader::filterButtonRect(int logical) const
{
    const GridColumn *column = columnAt(logical);
    if (!column || !column->isFilterable() || logical < 0)
        return QRect();
    const int size = std::min(14, captionHeight() - 4);
    const int right = sectionViewportPosition(logical) + sectionSize(logical) - 2;
    return QRect(right - size, (captionHeight() - size) / 2, size, size);
}

QRect GridHeader::filterCellRect(int logical) const
{
    // A filter cell spans its section's width and sits below the caption, one data row high.
    return QRect(sectionViewportPosition(logical), captionHeight(), sectionSize(logical), rowHeightOf(m_grid));
}

// The rect given covers the whole section, filter row included, so only its caption part is used
// here; the base's own section painting is not used.
void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const GridColumn *column = columnAt(logicalIndex);
    if (!column)
        return;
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
    // The section's position tells the style which edges to draw: alone, first, last or in
    // between.
    option.position = count() == 1 ? QStyleOptionHeader::OnlyOneSection
                      : visual == 0 ? QStyleOptionHeader::Beginning
                      : visual == count() - 1 ? QStyleOptionHeader::End
                                              : QStyleOptionHeader::Middle;
    option.sortIndicator = QStyleOptionHeader::None;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;

    // The section and its caption, leaving room on the right for the sort mark and the filter button.
    const QRect button = filterButtonRect(logicalIndex);
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeader label = option;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    int reserved = button.isValid() ? button.width() + 2 : 0;
    const int arrowSize = std::min(top.height() / 2, 9);
    if (option.sortIndicator != QStyleOptionHeader::None)
        reserved += arrowSize + 3;
    label.rect.setRight(top.right() - reserved - 2);
    // The caption is elided here, and a negative width is raised to zero for very narrow sections.
    label.text = fontMetrics().elidedText(label.text, Qt::ElideRight, std::max(label.rect.width(), 0));
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    if (option.sortIndicator != QStyleOptionHeader::None) {
        QStyleOption arrow = option;
        arrow.rect = QRect(top.right() - reserved + 1, top.center().y() - arrowSize / 2, arrowSize, arrowSize);
        // Traced through both mappings, an ascending sort is drawn as an up arrow and a descending
        // one as a down arrow.
        style()->drawPrimitive(option.sortIndicator == QStyleOptionHeader::SortDown ? QStyle::PE_IndicatorArrowUp
                                                                                    : QStyle::PE_IndicatorArrowDown,
                               &arrow, painter, this);
    }
    if (button.isValid()) {
        // A column with a filter set gets its button drawn as a highlighted box with a darker
        // arrow, so set filters can be spotted in the caption.
        const bool active = m_grid->model()->filter(column).has_value();
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = button.adjusted(2, 3, -2, -3);
        // save and restore keep the pen and brush changes of a set filter from reaching the next
        // section painted.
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

// After the base paints the captions, the filter row is painted over the bottom strip: background,
// a line at the bottom, a divider at the right of each visible section, and each column's filter
// text from the grid.
void GridHeader::paintEvent(QPaintEvent *event)
{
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
    // When no column has filter text and no editor is open, the strip is filled again, wiping the
    // dividers, and the hint is written across the whole row.
    if (!anyText && !m_editor) {
        painter.fillRect(row.adjusted(0, 0, 0, -1), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(row.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, m_hint);
    }
}

// A left click in the filter row opens the cell's editor if the column can be filtered, and a
// click on the filter button opens the value list. The release that ends the same click is then
// kept from the base as well, so the base never sees only half a click.
void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos.x());
    if (event->button() == Qt::LeftButton && logical >= 0) {
        if (m_filterRow && pos.y() >= captionHeight()) {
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
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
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
    // Double clicks on the filter row or the filter button are kept from the base, so they act
    // only as the presses already handled.
    if ((m_filterRow && pos.y() >= captionHeight()) || filterButtonRect(logical).contains(pos))
        return;
    QHeaderView::mouseDoubleClickEvent(event);
}

// Clicking the cell already being edited only refocuses its editor; clicking another one closes
// the open editor, applying its text, before a new one is made.
void GridHeader::editFilterCell(int logical)
{
    GridColumn *column = columnAt(logical);
    if (!m_filterRow || !column || !column->isFilterable())
        return;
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
    // The editor starts from the text the grid shows for the column's filter, all selected, so
    // typing replaces it.
    editor->setText(m_grid->filterRowText(column));
    editor->selectAll();
    editor->installEventFilter(this);
    m_editor = editor;
    m_editorColumn = logical;
    placeFilterEditor();
    // With the editor as the context object these connections end when the editor is deleted; they
    // keep it over its cell when sections are resized or moved.
    connect(this, &QHeaderView::sectionResized, editor, [this] { placeFilterEditor(); });
    connect(this, &QHeaderView::sectionMoved, editor, [this] { placeFilterEditor(); });
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    viewport()->update();
}

void GridHeader::placeFilterEditor()
{
    // The editor sits one pixel inside the cell so the row's dividers stay visible.
    if (m_editor)
        m_editor->setGeometry(filterCellRect(m_editorColumn).adjusted(1, 1, -1, -1));
}

// Applies the text but leaves the editor open, as Enter does; false means no editor was open.
bool GridHeader::applyFilterEditor()
{
    if (!m_editor)
        return false;
    GridColumn *column = columnAt(m_editorColumn);
    if (column)
        m_grid->setFilterRowText(column, m_editor->text());
    viewport()->update();
    return true;
}

// m_editor is cleared and the event filter removed before anything else, so the FocusOut caused by
// hiding the editor, or any call made while the text is applied, finds no editor and does nothing.
void GridHeader::closeFilterEditor(bool apply)
{
    if (!m_editor)
        return;
    QLineEdit *editor = m_editor;
    m_editor = nullptr;
    editor->removeEventFilter(this);
    if (apply) {
        if (GridColumn *column = columnAt(m_editorColumn))
            m_grid->setFilterRowText(column, editor->text());
    }
    m_editorColumn = -1;
    editor->hide();
    // deleteLater is used because this can run from inside the editor's own key event, through
    // eventFilter.
    editor->deleteLater();
    viewport()->update();
}

bool GridHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter applies and keeps editing, Esc drops the text and returns to the table, and
            // Down applies and returns to the table; each is consumed so the line edit does not
            // see it.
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
                if (m_editor && !m_editor->hasFocus())
                    closeFilterEditor(true);
            }, Qt::QueuedConnection);
        }
    }
    return QHeaderView::eventFilter(watched, event);
}

// An open filter editor is closed with its text applied first. The list holds three fixed entries
// then the column's distinct values as text: row 0 shows all and passes no filter, which clears
// the column's filter; row 1 blanks; row 2 non-blanks; row 3 and later an equality with values[row
// - 3]. Clicking the sixth row, row 5, filters on values[2].
void GridHeader::showValueList(int logical)
{
    GridColumn *column = columnAt(logical);
    if (!column || !column->isFilterable())
        return;
    closeFilterEditor(true);
    const QList<QVariant> values = m_grid->model()->distinctValues(column);
    QStringList captions = {text(LibraryText::FilterShowAll), text(LibraryText::FilterShowBlanks),
                            text(LibraryText::FilterShowNonBlanks)};
    for (const QVariant &value : values)
        captions.append(value.toString());

    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("gridValueList"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *list = new QListView(popup);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(new QStringListModel(captions, list));
    layout->addWidget(list);
    // The line height comes from the list's first row, with the font's height plus 4 when the view
    // reports no size.
    const int lineHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : fontMetrics().height() + 4;
    // At most 15 lines are shown and the list scrolls beyond that: 40 values make 43 entries and
    // 15 lines, 3 values make 6. The extra 6 pixels cover the 1-pixel margins and the frame.
    const int lines = std::min(int(captions.size()), 15);
    const int width = std::max(sectionSize(logical), 160);
    popup->resize(width, lines * lineHeight + 6);

    const auto choose = [this, popup, column, values](const QModelIndex &index) {
        const int row = index.row();
        std::optional<ColumnFilter> filter;
        if (row == 1)
            filter = ColumnFilter{ColumnFilter::Operator::Blank, QVariant()};
        else if (row == 2)
            filter = ColumnFilter{ColumnFilter::Operator::NonBlank, QVariant()};
        else if (row > 2)
            filter = ColumnFilter{ColumnFilter::Operator::Equal, values.at(row - 3)};
        // With WA_DeleteOnClose the popup is only deleted later, so the lambda's captured copies
        // of the column and values are still there for setFilter after close.
        popup->close();
        m_grid->model()->setFilter(column, filter);
    };
    // Both signals are connected so a mouse click and Enter on an entry choose it alike.
    connect(list, &QListView::clicked, popup, choose);
    connect(list, &QListView::activated, popup, choose);

    // The list opens below the caption at the section's left edge, is kept inside the screen
    // horizontally, and flips above the header when it would run off the bottom: subtracting the
    // caption height from the anchor reaches the header's top.
    QPoint at = viewport()->mapToGlobal(QPoint(sectionViewportPosition(logical), captionHeight()));
    if (const QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        if (at.y() + popup->height() > area.bottom())
            at.setY(std::max(area.top(), at.y() - captionHeight() - popup->height()));
    }
    popup->move(at);
    popup->show();
    list->setFocus();
}

// ---- GridIndicator -------------------------------------------------------------------------------------

GridIndicator::GridIndicator(DataGrid *grid)
    : QHeaderView(Qt::Vertical, grid)
    , m_grid(grid)
{
    // The row indicator is a vertical header that only paints: sections keep the row height and do
    // not react to clicks.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize GridIndicator::sizeHint() const
{
    // A fixed width of 14 pixels leaves room for the 9 pixel marks drawn in paintSection.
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
    // Each section is drawn as a plain header; only the grid's focused display row gets a mark.
    if (logicalIndex != m_grid->focusedDisplayRow())
        return;
    const TUniQuery *query = m_grid->DataSet();
    const bool editing = query && (query->State() == DataSetState::Edit || query->State() == DataSetState::Insert);
    painter->save();
    const QColor ink = palette().color(QPalette::ButtonText);
    const QPoint c = rect.center();
    // The mark follows the query's state: edit or insert gives the bar with cross-pieces, anything
    // else the right arrow.
    if (editing) {
        // An upright bar with short cross-pieces: the row holds changes not yet written.
        painter->setPen(QPen(ink, 1));
        painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
        painter->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
    } else {
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(c.x() - 4, c.y() - 4, 9, 9);
        arrow.palette.setColor(QPalette::ButtonText, ink);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, this);
    }
    painter->restore();
}

// ---- GridDelegate --------------------------------------------------------------------------------------

GridDelegate::GridDelegate(DataGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

GridColumn *GridDelegate::columnOf(const QModelIndex &index) const
{
    return m_grid->model()->column(index.column());
}

// The spin buttons share a strip up to 14 pixels wide on the cell's right, split in two; the lower
// one takes the odd pixel. For a cell 21 pixels high the up button is 9 high starting 1 pixel down
// and the down button 10 high starting at 10.
QRect GridDelegate::spinUpRect(const QRect &cell)
{
    const int w = std::min(14, cell.width() / 2);
    return QRect(cell.right() - w, cell.top() + 1, w, cell.height() / 2 - 1);
}

QRect GridDelegate::spinDownRect(const QRect &cell)
{
    const int w = std::min(14, cell.width() / 2);
    return QRect(cell.right() - w, cell.top() + cell.height() / 2, w, cell.height() - cell.height() / 2 - 1);
}

// The popup button is up to 16 pixels wide, the full cell height less a pixel at top and bottom.
QRect GridDelegate::popupButtonRect(const QRect &cell)
{
    const int w = std::min(16, cell.width() / 2);
    return QRect(cell.right() - w, cell.top() + 1, w, cell.height() - 2);
}

// Buttons get equal widths of width / count and the last one also takes the remainder; each is
// inset by one pixel. A cell from 0 to 99 with three buttons gives spans 0–32, 33–65 and 66–99. A
// count of zero or less gives an empty rect.
QRect GridDelegate::buttonRect(const QRect &cell, int button, int count)
{
    if (count <= 0)
        return QRect();
    const int w = cell.width() / count;
    const int left = cell.left() + button * w;
    const int right = button + 1 == count ? cell.right() : left + w - 1;
    return QRect(QPoint(left + 1, cell.top() + 1), QPoint(right - 1, cell.bottom() - 1));
}

// Text columns are painted by the base; the other kinds paint the item background themselves and
// draw their controls over it.
void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = columnOf(index);
    if (!column) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle *style = m_grid->style();
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    switch (column->kind()) {
    case GridColumn::Kind::Text:
        QStyledItemDelegate::paint(painter, option, index);
        return;
    case GridColumn::Kind::CheckBox: {
        // The text and the built-in check mark are removed so only a centred check box, read from
        // the check-state role, shows.
        item.text.clear();
        item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QStyleOptionButton check;
        // The indicator rect is asked for with an empty option only to learn its size, then moved
        // to the cell's centre.
        check.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &check, item.widget);
        check.rect.moveCenter(option.rect.center());
        check.state = QStyle::State_Enabled
                      | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        check.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, item.widget);
        return;
    }
    case GridColumn::Kind::Spin: {
        // The item's text area is made narrower by the same strip spinUpRect and spinDownRect use,
        // plus a pixel, so the value never runs under the buttons.
        item.rect = option.rect.adjusted(0, 0, -std::min(14, option.rect.width() / 2) - 1, 0);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        for (const bool up : {true, false}) {
            QStyleOptionButton button;
            button.rect = up ? spinUpRect(option.rect) : spinDownRect(option.rect);
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            style->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, painter, item.widget);
            QStyleOption arrow = button;
            arrow.rect = button.rect.adjusted(2, 1, -2, -1);
            style->drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, painter,
                                 item.widget);
        }
        return;
    }
    case GridColumn::Kind::Popup: {
        // As for spin columns, the text stops short of the popup button's strip.
        item.rect = option.rect.adjusted(0, 0, -std::min(16, option.rect.width() / 2) - 1, 0);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QStyleOptionButton button;
        button.rect = popupButtonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, painter, item.widget);
        QStyleOption arrow = button;
        arrow.rect = button.rect.adjusted(3, 3, -3, -3);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, item.widget);
        return;
    }
    case GridColumn::Kind::Buttons: {
        // The background is drawn without the value's text; each button's caption is drawn by
        // hand, elided to its button's width.
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const QStringList captions = column->buttons();
        for (int i = 0; i < captions.size(); ++i) {
            QStyleOptionButton button;
            button.rect = buttonRect(option.rect, i, int(captions.size()));
            button.text = captions.at(i);
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            button.fontMetrics = option.fontMetrics;
            style->drawControl(QStyle::CE_PushButtonBevel, &button, painter, item.widget);
            painter->save();
            painter->setPen(option.palette.color(QPalette::ButtonText));
            painter->drawText(button.rect, Qt::AlignCenter,
                              option.fontMetrics.elidedText(button.text, Qt::ElideRight, button.rect.width() - 2));
            painter->restore();
        }
        return;
    }
    }
}

// Only left-button releases and double clicks are handled here. Both are consumed over an active
// part of the cell, but only a release acts, and consuming the double click keeps the view from
// opening an editor on it.
bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    GridColumn *column = columnOf(index);
    if (!column)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto kind = column->kind();
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint pos = mouse->position().toPoint();
        const bool release = event->type() == QEvent::MouseButtonRelease;
        switch (kind) {
        case GridColumn::Kind::CheckBox:
            if (release)
                m_grid->userToggled(index);
            return true;
        case GridColumn::Kind::Spin:
            // A click on a spin cell outside its arrows is left to the view, so the value can
            // still be edited as text.
            if (spinUpRect(option.rect).contains(pos) || spinDownRect(option.rect).contains(pos)) {
                if (release)
                    m_grid->userStepped(index, spinUpRect(option.rect).contains(pos) ? 1 : -1);
                return true;
            }
            return false;
        case GridColumn::Kind::Popup:
            if (popupButtonRect(option.rect).contains(pos)) {
                if (release) {
                    // The row is focused first so the popup opens for the row that was clicked.
                    m_grid->focusRowOf(index);
                    m_grid->showPopup(column);
                }
                return true;
            }
            return false;
        case GridColumn::Kind::Buttons:
            for (int i = 0; i < column->buttons().size(); ++i) {
                if (buttonRect(option.rect, i, int(column->buttons().size())).contains(pos)) {
                    if (release)
                        m_grid->userButton(index, i);
                    return true;
                }
            }
            // A click in a button column is consumed even in the gaps between buttons, so that
            // column never starts an edit from a click.
            return true;
        case GridColumn::Kind::Text:
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress && kind == GridColumn::Kind::CheckBox) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Space without modifiers toggles a check box cell, the same as a click.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            m_grid->userToggled(index);
            return true;
        }
    }
    return false;
}

// Spin columns get a spin box limited to the column's range; every other kind edits as text. The
// editor is recorded with the view so commitOpenEditor and closeEditor can find it.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const GridColumn *column = columnOf(index);
    if (!column)
        return nullptr;
    QWidget *editor = nullptr;
    if (column->kind() == GridColumn::Kind::Spin) {
        auto *spin = new QSpinBox(parent);
        spin->setRange(column->minimum(), column->maximum());
        spin->setFrame(false);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = spin;
    } else {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        // textEdited fires only for the user's typing, not for setText in setEditorData, so the
        // row enters edit state at the first keystroke and not when the editor opens.
        connect(line, &QLineEdit::textEdited, m_grid, [grid = m_grid] { grid->beginRowEdit(); });
        editor = line;
    }
    m_grid->m_view->setOpenEditor(editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        {
            // The value is loaded with signals blocked so loading does not count as a change by
            // the user. A stored value outside the range shows clamped: with range 0 to 10 a
            // stored 25 shows as 10.
            const QSignalBlocker quiet(spin);
            spin->setValue(index.data(Qt::EditRole).toInt());
        }
        // Only a value the user set is written back: a stored value outside the range stays as it is
        // when the editor merely passes by.
        if (!spin->property("connected").toBool()) {
            spin->setProperty("connected", true);
            connect(spin, &QSpinBox::valueChanged, m_grid, [grid = m_grid, spin] {
                spin->setProperty("touched", true);
                grid->beginRowEdit();
            });
        }
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // interpretText turns typed but unconfirmed text into the value, which raises valueChanged
        // and marks the editor touched. In the example of 25 shown as 10, leaving the editor
        // untouched writes nothing and the query keeps 25.
        spin->interpretText();
        if (spin->property("touched").toBool())
            model->setData(index, spin->value());
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // A text editor always writes its text back, changed or not.
        model->setData(index, line->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The editor covers the whole cell, spin and popup buttons included.
    editor->setGeometry(option.rect);
}

// ---- GridFooter ----------------------------------------------------------------------------------------

GridFooter::GridFooter(DataGrid *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

// The count is the number of displayed rows, so a filter lowers it: "Count: 0" with 12 rows
// showing reads "Count: 12". A column with no footer format shows nothing.
QString GridFooter::text(const GridColumn *column) const
{
    if (!column || column->footerCountFormat().isEmpty())
        return QString();
    return formatFooterCount(column->footerCountFormat(), m_grid->model()->displayedCount());
}

QSize GridFooter::sizeHint() const
{
    // The height is one data row plus the 3-pixel margins that paintEvent leaves above and below
    // the boxes.
    return QSize(100, rowHeightOf(m_grid) + 6);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    const QTableView *view = m_grid->tableView();
    const QHeaderView *header = view->horizontalHeader();
    // The footer and the table's viewport need not start at the same x, so this offset moves every
    // box to sit under its section; sectionViewportPosition already follows horizontal scrolling.
    const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
    for (GridColumn *column : m_grid->columns()) {
        const QString value = text(column);
        if (value.isEmpty() || !column->isVisible())
            continue;
        // A column's index is its logical section in the header.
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

// ---- GridFilterBox -------------------------------------------------------------------------------------

GridFilterBox::GridFilterBox(DataGrid *grid)
    : QWidget(grid)
    , m_grid(grid)
    , m_clear(new QToolButton(this))
    , m_enabled(new QCheckBox(this))
    , m_text(new ElidedLabel(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // From the icon theme, which follows the skin: the style's own picture is grey on grey in a dark one.
    m_clear->setIcon(TcxImageList(16, TcxImageList::GlyphCount).icon(TcxImageList::ClearFilter));
    m_clear->setAutoRaise(true);
    m_clear->setObjectName(QStringLiteral("gridFilterClear"));
    m_enabled->setObjectName(QStringLiteral("gridFilterEnabled"));
    m_text->setObjectName(QStringLiteral("gridFilterText"));
    m_text->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(m_clear);
    layout->addWidget(m_enabled);
    layout->addWidget(m_text, 1);
    // The clear button forgets every filter, while the check box only switches filtering off and
    // on and keeps them.
    connect(m_clear, &QToolButton::clicked, grid, [grid] { grid->model()->clearFilter(); });
    connect(m_enabled, &QCheckBox::toggled, grid, [grid](bool on) { grid->model()->setFilterEnabled(on); });
}

void GridFilterBox::refresh()
{
    // Signals are blocked so that setting the box from the model does not call setFilterEnabled
    // back into the model.
    const QSignalBlocker quiet(m_enabled);
    m_enabled->setChecked(m_grid->model()->filterEnabled());
    m_text->setText(m_grid->model()->filterDescription());
    // The description is greyed out, not hidden, while filtering is switched off.
    m_text->setEnabled(m_grid->model()->filterEnabled());
}

QString GridFilterBox::text() const
{
    return m_text->text();
}

// ---- GridPopup -----------------------------------------------------------------------------------------

GridPopup::GridPopup(QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_grip(new QWidget(this))
{
    // The layout keeps the borrowed content at the top and a row holding a size grip at the bottom
    // right.
    setObjectName(QStringLiteral("gridPopup"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *panel = new QHBoxLayout(m_grip);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addStretch(1);
    panel->addWidget(new QSizeGrip(m_grip), 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addWidget(m_grip);
}

GridPopup::~GridPopup()
{
    // The content is handed back before the popup's own children are destroyed.
    giveBack();
}

// Borrows content from wherever it lives: its parent and its place in the parent's layout are
// remembered, then it is moved into the popup above the grip. The popup opens at the bottom-left
// of below, moved left to stay on the screen and flipped above below when it would run off the
// bottom.
void GridPopup::open(QWidget *content, const QRect &below, const QSize &size, bool sizeable)
{
    if (!content)
        return;
    // Hiding runs hideEvent and so gives back any content already borrowed, before m_content is
    // overwritten.
    if (isVisible())
        hide();
    m_content = content;
    m_owner = content->parentWidget();
    // -1 means the parent had no layout or the content was not in it.
    m_ownerIndex = m_owner && m_owner->layout() ? m_owner->layout()->indexOf(content) : -1;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    content->setParent(this);
    layout->insertWidget(0, content, 1);
    content->show();
    // The grip is shown only for popups that may be resized.
    m_grip->setVisible(sizeable);
    resize(size);

    QPoint at = below.bottomLeft();
    if (const QScreen *screen = QGuiApplication::screenAt(below.center())) {
        const QRect area = screen->availableGeometry();
        if (at.x() + width() > area.right())
            at.setX(std::max(area.left(), area.right() - width()));
        if (at.y() + height() > area.bottom())
            at.setY(std::max(area.top(), below.top() - height()));
    }
    move(at);
    show();
}

void GridPopup::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A popup also hides when the user clicks outside it, and that hide hands the content back
    // too.
    giveBack();
}

void GridPopup::giveBack()
{
    // m_content is cleared first, so a second call, as from the destructor after a hide, does
    // nothing.
    QWidget *content = m_content;
    m_content = nullptr;
    if (!content)
        return;
    // With no owner the content is only hidden and stays a child of the popup.
    if (!m_owner) {
        content->hide();
        return;
    }
    content->setParent(m_owner);
    // In a box layout the content goes back to its remembered place, the start when none was
    // known, with stretch 1; other layouts get it appended.
    if (auto *box = qobject_cast<QBoxLayout *>(m_owner->layout()))
        box->insertWidget(std::max(m_ownerIndex, 0), content, 1);
    else if (m_owner->layout())
        m_owner->layout()->addWidget(content);
    content->show();
}
