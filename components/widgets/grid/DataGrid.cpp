/*
 * Builds a data grid from a table view over a GridModel, plus a custom header, row indicator,
 * footer, filter box and pop-up. It keeps the view's current row and the query's current record in
 * step both ways, with m_syncing stopping each side from echoing the other. Focus and selection
 * are saved as source rows before a reorder and restored afterwards. In auto-width mode, columns
 * are fitted to the viewport through shareWidth, with m_fitting keeping the resulting section
 * resizes from feeding back.
 */
#include "components/widgets/grid/DataGrid.h"

#include "components/db/EDatabaseError.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/ColumnWidths.h"
#include "components/widgets/grid/GridDelegate.h"
#include "components/widgets/grid/GridFilterBox.h"
#include "components/widgets/grid/GridFooter.h"
#include "components/widgets/grid/GridHeader.h"
#include "components/widgets/grid/GridIndicator.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/grid/GridPopup.h"
#include "components/widgets/grid/GridView.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

DataGrid::DataGrid(QWidget *parent)
    : QFrame(parent)
    , m_model(new GridModel(this))
    , m_view(new GridView(this))
    , m_header(new GridHeader(this))
    , m_footer(new GridFooter(this))
    , m_filterBox(new GridFilterBox(this))
    , m_popup(new GridPopup(this))
{
    setFrameShape(QFrame::StyledPanel);
    m_view->setHorizontalHeader(m_header);
    m_view->setVerticalHeader(new GridIndicator(this));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(this));
    // Rows are selected whole. Extended selection replaces single selection through
    // setMultiSelect.
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setTabKeyNavigation(true);
    m_footer->hide();
    m_filterBox->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_filterBox);

    connect(m_model, &GridModel::modelAboutToBeReset, this, &DataGrid::onModelAboutToReset);
    connect(m_model, &GridModel::modelReset, this, &DataGrid::onModelReset);
    connect(m_model, &GridModel::displayOrderAboutToChange, this, &DataGrid::onOrderAboutToChange);
    connect(m_model, &GridModel::displayOrderChanged, this, &DataGrid::onOrderChanged);
    connect(m_model, &GridModel::filterChanged, this, &DataGrid::onFilterChanged);
    connect(m_model, &GridModel::columnChanged, this, &DataGrid::onColumnChanged);
    // The sort column's minimum width includes room for the sort mark, so the widths are refitted
    // when the sort moves.
    connect(m_model, &GridModel::sortChanged, this, [this] {
        const GridColumn *column = m_model->sortColumn();
        m_header->setSortIndicator(column ? column->index() : -1, m_model->sortOrder());
        fitColumns();
    });
    // The footer and the focus are refreshed when rows are added or removed. Widths are refitted
    // because minimumWidth samples the last displayed row.
    const auto rowsChanged = [this] {
        m_footer->update();
        reportFocus();
        fitColumns();
    };
    connect(m_model, &GridModel::rowsInserted, this, rowsChanged);
    connect(m_model, &GridModel::rowsRemoved, this, rowsChanged);
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    // The table view hides the sort mark unless it sorts itself; the grid sorts through its model.
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    updateRowHeight();
}

DataGrid::~DataGrid()
{
    // Hidden while the grid is whole: hiding makes the header ask the grid for its row height, which a
    // grid already half destroyed (a window closing in QWidget's destructor) cannot answer.
    hide();
    // The pop-up gives its borrowed widget back before the grid's children go.
    delete m_popup;
}

void DataGrid::setDataSource(TDataSource *source)
{
    // Drops every connection from the previous query to this grid, so its signals stop arriving.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_dataSource = source;
    m_query = source ? source->DataSet() : nullptr;
    m_model->setSource(source ? source->model() : nullptr);
    if (m_query) {
        connect(m_query, &TUniQuery::currentRowChanged, this, &DataGrid::onQueryCurrentRowChanged);
        connect(m_query, &TUniQuery::stateChanged, m_view->verticalHeader()->viewport(),
                qOverload<>(&QWidget::update));
        connect(m_query, &TUniQuery::updateRecord, this, &DataGrid::onUpdateRecord);
    }
    // -2 matches no row and not -1, so the next reportFocus always emits, even if the row number
    // is the same.
    m_reportedRow = -2;
    syncFocusFromQuery();
}

TUniQuery *DataGrid::DataSet() const
{
    return m_query;
}

GridColumn *DataGrid::addColumn(const QString &name, const QString &fieldName)
{
    GridColumn *column = m_model->addColumn(name, fieldName);
    applyColumn(column);
    return column;
}

QList<GridColumn *> DataGrid::columns() const
{
    return m_model->columns();
}

GridColumn *DataGrid::column(const QString &name) const
{
    return m_model->columnByName(name);
}

int DataGrid::visualIndex(const GridColumn *column) const
{
    return column ? m_header->visualIndex(column->index()) : -1;
}

void DataGrid::setVisualIndex(GridColumn *column, int position)
{
    // A null column or a position outside 0..count-1 is ignored.
    if (!column || position < 0 || position >= m_header->count())
        return;
    m_header->moveSection(m_header->visualIndex(column->index()), position);
}

void DataGrid::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DataGrid::setRowIndicatorVisible(bool on)
{
    m_view->verticalHeader()->setVisible(on);
}

void DataGrid::setFooterVisible(bool on)
{
    m_footer->setVisible(on);
}

void DataGrid::setFilterRowVisible(bool on)
{
    m_header->setFilterRowVisible(on);
}

bool DataGrid::filterRowVisible() const
{
    return m_header->filterRowVisible();
}

void DataGrid::setFilterRowHint(const QString &hint)
{
    m_header->setHint(hint);
}

QString DataGrid::filterRowHint() const
{
    return m_header->hint();
}

void DataGrid::setColumnAutoWidth(bool on)
{
    m_autoWidth = on;
    // Fitted columns fill the viewport exactly, so the horizontal scroll bar is turned off.
    m_view->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitColumns();
}

int DataGrid::focusedDisplayRow() const
{
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int DataGrid::focusedSourceRow() const
{
    return m_model->sourceRow(focusedDisplayRow());
}

void DataGrid::setFocusedDisplayRow(int displayRow)
{
    if (m_model->displayedCount() == 0)
        return;
    // With 10 displayed rows, -5 becomes 0 and 99 becomes 9.
    displayRow = std::clamp(displayRow, 0, m_model->displayedCount() - 1);
    QModelIndex current = m_view->selectionModel()->currentIndex();
    // The current column is kept. Without one, the first visible, focusable column in visual order
    // is used.
    int column = current.isValid() ? current.column() : -1;
    if (column < 0) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const GridColumn *col = m_model->column(m_header->logicalIndex(c));
            if (col && col->isVisible() && col->isFocusable()) {
                column = col->index();
                break;
            }
        }
    }
    // When no column qualifies, logical column 0 is used.
    const QModelIndex target = m_model->index(displayRow, std::max(column, 0));
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                          | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
}

std::vector<int> DataGrid::selectedSourceRows() const
{
    std::vector<int> rows;
    const QItemSelection selection = m_view->selectionModel()->selection();
    std::vector<int> displayRows;
    // A selection range spans rows and columns, and ranges can overlap. Every covered row is
    // collected and duplicates are removed, so ranges over rows 2-3 and 3-4 give {2,3,4}.
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            displayRows.push_back(row);
    }
    std::sort(displayRows.begin(), displayRows.end());
    displayRows.erase(std::unique(displayRows.begin(), displayRows.end()), displayRows.end());
    rows.reserve(displayRows.size());
    for (int row : displayRows)
        rows.push_back(m_model->sourceRow(row));
    return rows;
}

int DataGrid::selectedRowCount() const
{
    // Builds the whole row list only to count it.
    return int(selectedSourceRows().size());
}

QString DataGrid::filterRowText(const GridColumn *column) const
{
    const auto filter = m_model->filter(column);
    return filter ? filter->filterRowText() : QString();
}

void DataGrid::setFilterRowText(GridColumn *column, const QString &text)
{
    if (!column || !column->isFilterable())
        return;
    // The text is parsed according to the column's value kind, so a spin column's filter compares
    // numbers.
    m_model->setFilter(column, ColumnFilter::fromFilterRowText(text, column->valueKind()));
}

QString DataGrid::footerText(const GridColumn *column) const
{
    return m_footer->text(column);
}

bool DataGrid::commitEditor()
{
    // A pending filter-row edit is applied first. The result reflects only the cell editor.
    m_header->applyFilterEditor();
    return m_view->commitOpenEditor();
}

bool DataGrid::isEditing() const
{
    return m_view->editing();
}

QTableView *DataGrid::tableView() const
{
    return m_view;
}

QHeaderView *DataGrid::header() const
{
    return m_header;
}

QWidget *DataGrid::filterBox() const
{
    return m_filterBox;
}

QWidget *DataGrid::popupWindow() const
{
    return m_popup;
}

void DataGrid::showPopup(GridColumn *column)
{
    const int row = focusedDisplayRow();
    // Nothing opens without a focused row or a widget for the column.
    if (!column || !column->popupWidget() || row < 0)
        return;
    const QRect cell = m_view->visualRect(m_model->index(row, column->index()));
    // The cell rectangle is in viewport coordinates. Mapping its corner to the screen places the
    // pop-up over the cell.
    const QRect global(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    m_popup->open(column->popupWidget(), global, column->popupSize(), column->popupSizeable());
    emit popupShown(column, m_model->sourceRow(row));
}

// ---- focus ---------------------------------------------------------------------------------------------

void DataGrid::onQueryCurrentRowChanged(int)
{
    // Moves made by the grid itself are ignored, so the focus does not bounce back.
    if (!m_syncing)
        syncFocusFromQuery();
}

void DataGrid::syncFocusFromQuery()
{
    // Query record numbers start at 1 and source rows at 0. Without a query, -1 is used.
    const int source = m_query ? m_query->RecNo() - 1 : -1;
    const int display = m_model->displayRow(source);
    // Set while the view is changed, so onViewCurrentChanged does not move the query again.
    m_syncing = true;
    QItemSelectionModel *selection = m_view->selectionModel();
    if (display >= 0) {
        const QModelIndex current = selection->currentIndex();
        // Only acts when the row differs, so the current column survives.
        if (!current.isValid() || current.row() != display) {
            int column = current.isValid() ? current.column() : -1;
            if (column < 0)
                column = m_header->logicalIndex(0);
            // Tries the current column first, then columns in visual order, looking for one that
            // is visible and focusable.
            for (int v = 0; column >= 0 && v < m_header->count(); ++v) {
                const GridColumn *c = m_model->column(column);
                if (c && c->isVisible() && c->isFocusable())
                    break;
                column = m_header->logicalIndex(v);
            }
            const QModelIndex target = m_model->index(display, std::max(column, 0));
            selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view->scrollTo(target);
        }
    } else if (selection->currentIndex().isValid()) {
        selection->clearCurrentIndex();
    }
    m_syncing = false;
    reportFocus();
}

void DataGrid::onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_syncing)
        return;
    // A move to another column of the same row, or to no cell, only reports focus and leaves the
    // query alone.
    if (!current.isValid() || (previous.isValid() && previous.row() == current.row())) {
        reportFocus();
        return;
    }
    const int source = m_model->sourceRow(current.row());
    // The query is moved only when it is active and on a different record.
    if (m_query && m_query->Active() && m_query->RecNo() - 1 != source) {
        m_syncing = true;
        try {
            m_query->setRecNo(source + 1);
        } catch (const std::exception &e) {
            // Leaving a row posts it; when that fails the row stays focused, so its change can be mended.
            m_syncing = false;
            showErrorBox(e);
            // Deferred to the event loop, so the view is put back on the query's row after the
            // current change notification has finished.
            QTimer::singleShot(0, this, &DataGrid::syncFocusFromQuery);
            return;
        }
        m_syncing = false;
    }
    reportFocus();
}

void DataGrid::reportFocus()
{
    // The indicator is repainted on every call, even when the row is unchanged.
    m_view->verticalHeader()->viewport()->update();
    const int row = focusedSourceRow();
    // focusedRowChanged is emitted only when the source row differs from the last one reported.
    if (row == m_reportedRow)
        return;
    m_reportedRow = row;
    emit focusedRowChanged(row);
}

void DataGrid::focusRowOf(const QModelIndex &index)
{
    // Leaves the current index untouched when the row is already focused, so the focused column
    // stays.
    if (index.isValid() && focusedDisplayRow() != index.row())
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
}

void DataGrid::onModelAboutToReset()
{
    m_view->verticalHeader()->viewport()->update();
}

void DataGrid::onModelReset()
{
    m_footer->update();
    fitColumns();
    if (m_reordering)
        return; // a new order of the same rows; onOrderChanged puts focus and selection back
    // New rows: whatever the focused row was, it is another one now.
    m_reportedRow = -2;
    syncFocusFromQuery();
    // When the query's row is not shown, the first displayed row is focused instead.
    if (focusedDisplayRow() < 0 && m_model->displayedCount() > 0)
        setFocusedDisplayRow(0);
}

void DataGrid::onOrderAboutToChange()
{
    // Display rows are about to change meaning, so focus and selection are recorded as source
    // rows. The flag also stops onModelReset from refocusing in the meantime.
    m_reordering = true;
    m_focusBeforeReorder = focusedSourceRow();
    m_selectionBeforeReorder = selectedSourceRows();
}

void DataGrid::onOrderChanged()
{
    const int focus = m_focusBeforeReorder;
    std::vector<int> selected;
    // The swap empties the member, so a stale selection cannot be restored twice.
    selected.swap(m_selectionBeforeReorder);
    m_focusBeforeReorder = -1;
    m_reordering = false;

    std::vector<int> rows;
    rows.reserve(selected.size());
    for (int source : selected) {
        const int row = m_model->displayRow(source);
        // Source rows that are no longer displayed drop out.
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    // Consecutive rows are merged into one range spanning all columns, so rows {1,2,3,7} give
    // ranges 1-3 and 7-7.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(m_model->index(rows[i], 0), m_model->index(rows[j], lastColumn));
        i = j + 1;
    }
    // Restoring focus and selection must not move the query.
    m_syncing = true;
    const int focusRow = m_model->displayRow(focus);
    if (focusRow >= 0) {
        const QModelIndex target = m_model->index(focusRow, std::max(m_header->logicalIndex(0), 0));
        // NoUpdate sets the current index without touching the selection, which the next select
        // replaces as a whole.
        m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    }
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    if (focusRow >= 0) {
        // Aligns the focus with the query's current row, which wins if the two differ.
        syncFocusFromQuery();
        m_view->scrollTo(m_view->selectionModel()->currentIndex());
    } else if (m_model->displayedCount() > 0) {
        // The focused row is filtered out: the first shown row takes its place, in the query too.
        setFocusedDisplayRow(0);
    }
    reportFocus();
    m_footer->update();
}

void DataGrid::onFilterChanged()
{
    m_filterBox->refresh();
    // The filter box is shown only while the model has a filter.
    m_filterBox->setVisible(m_model->hasFilter());
    m_header->viewport()->update();
}

void DataGrid::onUpdateRecord()
{
    // The query is about to write its row: the value of an open editor belongs in it.
    m_view->commitOpenEditor();
}

// ---- editing from cells --------------------------------------------------------------------------------

void DataGrid::beginRowEdit()
{
    // Editing starts only from browse state on a non-empty query. A failure from Edit is shown,
    // not propagated.
    if (!m_query || m_query->State() != DataSetState::Browse || m_query->IsEmpty())
        return;
    try {
        m_query->Edit();
    } catch (const std::exception &e) {
        showErrorBox(e);
    }
}

void DataGrid::userToggled(const QModelIndex &index)
{
    GridColumn *column = m_model->column(index.column());
    const int source = m_model->sourceRow(index.row());
    if (!column || source < 0)
        return;
    focusRowOf(index);
    // Any value other than the checked one counts as unchecked. With values 1/0, 1 becomes 0, and
    // 0 or a missing value becomes 1.
    const bool checked = m_model->value(source, column) == QVariant(column->checkedValue());
    // The value is written straight into the model and then announced through valueChanged.
    m_model->setValue(source, column, checked ? column->uncheckedValue() : column->checkedValue());
    emit valueChanged(column, source);
}

void DataGrid::userStepped(const QModelIndex &index, int step)
{
    GridColumn *column = m_model->column(index.column());
    const int source = m_model->sourceRow(index.row());
    if (!column || source < 0 || !column->isEditable())
        return;
    focusRowOf(index);
    bool ok = false;
    const int current = m_model->value(source, column).toInt(&ok);
    // A value that is not a number restarts at the minimum. Otherwise the step is clamped, so with
    // the range 0..100, 99+5 gives 100.
    const int next = std::clamp(ok ? current + step : column->minimum(), column->minimum(), column->maximum());
    // Goes through setData at the row's display position, unlike the toggle.
    m_model->setData(m_model->index(m_model->displayRow(source), column->index()), next);
}

void DataGrid::userButton(const QModelIndex &index, int button)
{
    GridColumn *column = m_model->column(index.column());
    const int source = m_model->sourceRow(index.row());
    if (!column || source < 0)
        return;
    // Focuses the row before announcing the click, so handlers see it as focused.
    focusRowOf(index);
    emit buttonClicked(column, button, source);
}

// ---- columns and layout --------------------------------------------------------------------------------

void DataGrid::onColumnChanged(GridColumn *column)
{
    applyColumn(column);
}

void DataGrid::applyColumn(GridColumn *column)
{
    const int logical = column->index();
    // Hidden columns are hidden in the view as well as skipped by shownColumns.
    m_view->setColumnHidden(logical, !column->isVisible());
    if (!m_autoWidth) {
        // In fixed-width mode the column's own width is applied. m_fitting keeps the resulting
        // sectionResized from writing it back.
        m_fitting = true;
        m_header->resizeSection(logical, column->width());
        m_fitting = false;
    }
    fitColumns();
    m_footer->update();
    m_header->viewport()->update();
}

int DataGrid::minimumWidth(const GridColumn *column) const
{
    // The caption whole beside its filter button and sort mark, and what the cells must show whole.
    const QFontMetrics captions = m_header->fontMetrics();
    // 10 pixels are added for caption padding, 16 for the filter button and 12 for the sort mark
    // when the column is the sort column.
    int header = captions.horizontalAdvance(column->caption()) + 10;
    if (column->isFilterable())
        header += 16;
    if (m_model->sortColumn() == column)
        header += 12;
    const QFontMetrics cells = m_view->fontMetrics();
    const int lastRow = std::max(m_model->displayedCount() - 1, 0);
    // Only a column with a display text hook gives a sample, taken from the last displayed row
    // (row 0 when there are none).
    const QString sample = column->displayTextHook() ? column->displayTextHook()(lastRow, 0) : QString();
    int cell = 0;
    switch (column->kind()) {
    case GridColumn::Kind::Text:
        cell = sample.isEmpty() ? 0 : cells.horizontalAdvance(sample) + 8;
        break;
    case GridColumn::Kind::Spin:
        // Sized for the maximum's digits, plus padding and 14 for the always-shown spin buttons.
        cell = cells.horizontalAdvance(QString::number(column->maximum())) + 8 + 14;
        break;
    case GridColumn::Kind::CheckBox:
        cell = 20;
        break;
    case GridColumn::Kind::Popup:
        cell = cells.horizontalAdvance(sample) + 12 + 18;
        break;
    case GridColumn::Kind::Buttons:
        // Each button takes its caption width plus 12.
        for (const QString &caption : column->buttons())
            cell += cells.horizontalAdvance(caption) + 12;
        break;
    }
    return std::max(header, cell);
}

QList<GridColumn *> DataGrid::shownColumns() const
{
    QList<GridColumn *> shown;
    // Walks visual positions, so the list follows the on-screen order, with hidden columns left
    // out.
    for (int v = 0; v < m_header->count(); ++v) {
        GridColumn *column = m_model->column(m_header->logicalIndex(v));
        if (column && column->isVisible())
            shown.append(column);
    }
    return shown;
}

void DataGrid::fitColumns()
{
    // m_fitting stops the re-entry that the resizeSection calls below would otherwise cause
    // through onSectionResized.
    if (!m_autoWidth || m_fitting)
        return;
    const int available = m_view->viewport()->width();
    const QList<GridColumn *> shown = shownColumns();
    if (shown.isEmpty() || available <= 0)
        return;
    std::vector<int> weights;
    std::vector<int> minimum;
    for (const GridColumn *column : shown) {
        // Current widths act as weights, so fitting keeps the columns' proportions.
        weights.push_back(column->width());
        minimum.push_back(minimumWidth(column));
    }
    const std::vector<int> sizes = shareWidth(available, weights, minimum);
    m_fitting = true;
    for (int i = 0; i < shown.size(); ++i)
        m_header->resizeSection(shown[i]->index(), sizes[size_t(i)]);
    m_fitting = false;
}

void DataGrid::onSectionResized(int logical, int, int newSize)
{
    if (m_fitting)
        return;
    GridColumn *resized = m_model->column(logical);
    if (!resized)
        return;
    if (!m_autoWidth) {
        m_fitting = true;
        // In fixed mode the user's width is stored on the column as it is.
        resized->setWidth(newSize);
        m_fitting = false;
        return;
    }
    // The user widened or narrowed one column: the others share what is left in their proportions, and
    // their widths become the shares, so that fitting again keeps the column as the user made it.
    newSize = std::max(newSize, minimumWidth(resized));
    QList<GridColumn *> others = shownColumns();
    others.removeAll(resized);
    std::vector<int> weights;
    std::vector<int> minimum;
    for (const GridColumn *column : std::as_const(others)) {
        weights.push_back(m_header->sectionSize(column->index()));
        minimum.push_back(minimumWidth(column));
    }
    const std::vector<int> sizes =
        others.isEmpty() ? std::vector<int>() : shareWidth(std::max(m_view->viewport()->width() - newSize, 1), weights, minimum);
    m_fitting = true;
    for (int i = 0; i < others.size(); ++i)
        others[i]->setWidth(sizes[size_t(i)]);
    resized->setWidth(newSize);
    m_fitting = false;
    fitColumns();
}

void DataGrid::updateRowHeight()
{
    // A font height of 14 gives 22. Rows are never under 20.
    const int height = std::max(m_view->fontMetrics().height() + 8, 20);
    QHeaderView *rows = m_view->verticalHeader();
    // Lowers the minimum section size when needed, so the default is never below it.
    rows->setMinimumSectionSize(std::min(height, rows->minimumSectionSize()));
    rows->setDefaultSectionSize(height);
    // The header and footer are told their size hints may have changed with the new row height.
    m_header->updateGeometry();
    m_footer->updateGeometry();
}

void DataGrid::onHeaderClicked(int logical)
{
    GridColumn *column = m_model->column(logical);
    if (!column)
        return;
    emit headerClicked(column);
    if (!column->isSortable())
        return;
    // Ctrl-click clears the sort only on the current sort column, and does nothing on others.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        if (m_model->sortColumn() == column)
            m_model->clearSort();
        return;
    }
    // Ascending on the same column flips to descending. Any other click sorts ascending, including
    // a click on a descending column.
    const bool flip = m_model->sortColumn() == column && m_model->sortOrder() == Qt::AscendingOrder;
    m_model->sortBy(column, flip ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The viewport width changed, so the shares are recomputed.
    fitColumns();
}

void DataGrid::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    fitColumns();
}

void DataGrid::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Font or style changes alter row height and the text-based minimum widths.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateRowHeight();
        fitColumns();
    }
}
