/*
 * Shows the rows of a DatasetModel source as a table whose columns are GridColumn objects, with
 * its own filtered and sorted row order. A column is either bound to a source field, whose values
 * are read from the query when there is one, or unbound, holding one qint32 per source row in the
 * model's per-column store. m_order maps display rows to source rows and m_position maps them
 * back; computeOrder rebuilds both, and reorder wraps that rebuild in a model reset with a signal
 * before and after it. The handlers for source resets, inserts, removals and data changes update
 * the order step by step, and each of them drops the cached per-field filter texts.
 */
#include "components/widgets/grid/GridModel.h"

#include "components/db/DatasetModel.h"
#include "components/db/EDatabaseError.h"
#include "components/db/TUniQuery.h"

#include <QLocale>

#include <algorithm>

// ---- GridColumn ---------------------------------------------------------------------------------------

GridColumn::GridColumn(GridModel *model, const QString &fieldName)
    : QObject(model)
    , m_model(model)
    , m_fieldName(fieldName)
{
}

int GridColumn::index() const
{
    // The index comes from a linear search of the model's column list, so a column not in that
    // list gives -1.
    return int(m_model->columns().indexOf(const_cast<GridColumn *>(this)));
}

void GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    emit changed();
}

void GridColumn::setKind(Kind kind)
{
    m_kind = kind;
    // Choosing one of these kinds only turns filtering and sorting off, and never back on. Check
    // boxes, buttons and popups cannot be filtered, and check boxes and buttons cannot be sorted.
    if (kind == Kind::CheckBox || kind == Kind::Buttons || kind == Kind::Popup)
        m_filterable = false;
    if (kind == Kind::CheckBox || kind == Kind::Buttons)
        m_sortable = false;
    emit changed();
}

void GridColumn::setWidth(int width)
{
    if (width == m_width)
        return;
    // Any width below 1 is stored as 1. The comparison above uses the requested width, so asking
    // for 0 when the width is already 1 still emits changed.
    m_width = std::max(width, 1);
    emit changed();
}

void GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    emit changed();
}

ColumnFilter::ValueKind GridColumn::valueKind() const
{
    // Spin and check box columns filter and sort as numbers, and every other kind is treated as
    // text.
    return m_kind == Kind::Spin || m_kind == Kind::CheckBox ? ColumnFilter::ValueKind::Number
                                                            : ColumnFilter::ValueKind::Text;
}

void GridColumn::setCheckValues(int checked, int unchecked)
{
    m_checkedValue = checked;
    m_uncheckedValue = unchecked;
    emit changed();
}

void GridColumn::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, so setRange(5, 2) stores the range 5..5. Unlike
    // most setters here, this one emits no changed signal, and neither does setPopupSize.
    m_maximum = std::max(minimum, maximum);
}

void GridColumn::setButtons(const QStringList &captions, int defaultButton)
{
    m_buttons = captions;
    m_defaultButton = defaultButton;
    emit changed();
}

void GridColumn::setPopupSize(const QSize &size, bool sizeable)
{
    m_popupSize = size;
    m_popupSizeable = sizeable;
}

void GridColumn::setDisplayTextHook(DisplayTextHook hook)
{
    m_displayText = std::move(hook);
    emit changed();
}

void GridColumn::setFooterCountFormat(const QString &format)
{
    m_footerFormat = format;
    emit changed();
}

// ---- GridModel ----------------------------------------------------------------------------------------

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
}

GridModel::~GridModel() = default;

TUniQuery *GridModel::query() const
{
    return m_source ? m_source->query() : nullptr;
}

void GridModel::setSource(DatasetModel *source)
{
    // The same source again is a no-op. Any other source, including null, rebuilds everything in
    // one model reset; filters and the sort column are kept.
    if (source == m_source)
        return;
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connectSource();
    m_filterTexts.clear();
    // Without a source the model has zero rows, so every unbound column gets an empty value store.
    m_sourceRows = m_source ? m_source->rowCount() : 0;
    resolveFields();
    resetValues();
    computeOrder();
    endResetModel();
}

void GridModel::connectSource()
{
    if (!m_source)
        return;
    // Row removal is handled only after the fact, in onSourceRowsRemoved, where this model removes
    // its own display rows one at a time.
    connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::onSourceAboutToReset);
    connect(m_source, &QAbstractItemModel::modelReset, this, &GridModel::onSourceReset);
    connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { onSourceRowsAboutToBeInserted(first, last); });
    connect(m_source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { onSourceRowsInserted(first, last); });
    connect(m_source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { onSourceRowsRemoved(first, last); });
    connect(m_source, &QAbstractItemModel::dataChanged, this, &GridModel::onSourceDataChanged);
}

GridColumn *GridModel::addColumn(const QString &name, const QString &fieldName)
{
    auto *column = new GridColumn(this, fieldName);
    column->setObjectName(name);
    // An unbound column can never be filtered, whatever is set on it later through setKind.
    if (!column->isBound())
        column->m_filterable = false;
    const int at = int(m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.append(column);
    ColumnData &data = m_columnData[column];
    // The field index is resolved at once when a source exists, and is -1 otherwise; resolveFields
    // repeats this step whenever the source changes or resets.
    data.field = m_source && column->isBound() ? m_source->fieldColumn(fieldName) : -1;
    if (!column->isBound())
        data.values.assign(size_t(m_sourceRows), Missing);
    endInsertColumns();
    // Any change to a column repaints its header and every displayed cell in it, then is passed on
    // as columnChanged. The column index is looked up again each time the signal fires.
    connect(column, &GridColumn::changed, this, [this, column] {
        const int c = column->index();
        emit headerDataChanged(Qt::Horizontal, c, c);
        if (!m_order.empty())
            emit dataChanged(index(0, c), index(int(m_order.size()) - 1, c));
        emit columnChanged(column);
    });
    return column;
}

GridColumn *GridModel::columnByName(const QString &name) const
{
    for (GridColumn *column : m_columns) {
        if (column->objectName() == name)
            return column;
    }
    return nullptr;
}

GridModel::ColumnData &GridModel::dataOf(const GridColumn *column)
{
    // This overload creates an empty entry for a column the model has not seen yet.
    return m_columnData[column];
}

const GridModel::ColumnData &GridModel::dataOf(const GridColumn *column) const
{
    // The const overload never inserts anything; an unknown column reads as one shared, default
    // ColumnData.
    static const ColumnData none;
    const auto it = m_columnData.constFind(column);
    return it == m_columnData.constEnd() ? none : *it;
}

void GridModel::resolveFields()
{
    for (GridColumn *column : std::as_const(m_columns)) {
        ColumnData &data = dataOf(column);
        data.field = m_source && column->isBound() ? m_source->fieldColumn(column->fieldName()) : -1;
    }
}

void GridModel::resetValues()
{
    for (GridColumn *column : std::as_const(m_columns)) {
        if (!column->isBound())
            dataOf(column).values.assign(size_t(m_sourceRows), Missing);
    }
}

int GridModel::sourceRow(int displayRow) const
{
    // Display rows outside the current order give -1.
    return displayRow >= 0 && displayRow < int(m_order.size()) ? m_order[size_t(displayRow)] : -1;
}

int GridModel::displayRow(int sourceRow) const
{
    // Source rows that the filter hides give -1, because rebuildPositions fills every slot with -1
    // before filling in the shown rows.
    return sourceRow >= 0 && sourceRow < int(m_position.size()) ? m_position[size_t(sourceRow)] : -1;
}

QVariant GridModel::sourceValue(int sourceRow, int field) const
{
    if (!m_source || field < 0 || sourceRow < 0 || sourceRow >= m_sourceRows)
        return QVariant();
    // Straight from the query's rows: filtering and sorting read every loaded row.
    if (const TUniQuery *q = m_source->query())
        return q->cell(sourceRow, field);
    // With no query, the value comes from the source model's EditRole instead.
    return m_source->data(m_source->index(sourceRow, field), Qt::EditRole);
}

QVariant GridModel::value(int sourceRow, const GridColumn *column) const
{
    if (!column || sourceRow < 0 || sourceRow >= m_sourceRows)
        return QVariant();
    const ColumnData &data = dataOf(column);
    if (column->isBound())
        return sourceValue(sourceRow, data.field);
    // For an unbound column the store has exactly m_sourceRows entries. resetValues and the insert
    // and remove handlers keep it that size, and the Missing sentinel reads back as a null
    // QVariant.
    const qint32 v = data.values[size_t(sourceRow)];
    return v == Missing ? QVariant() : QVariant(v);
}

void GridModel::emitColumnChanged(const GridColumn *column, int firstDisplay, int lastDisplay)
{
    if (m_order.empty())
        return;
    const int c = column->index();
    // A negative first row means the whole column, from display row 0 to the last one.
    if (firstDisplay < 0) {
        firstDisplay = 0;
        lastDisplay = int(m_order.size()) - 1;
    }
    emit dataChanged(index(firstDisplay, c), index(lastDisplay, c));
}

void GridModel::setValue(int sourceRow, GridColumn *column, const QVariant &value)
{
    if (!column || column->isBound() || sourceRow < 0 || sourceRow >= m_sourceRows)
        return;
    bool ok = false;
    const int v = value.toInt(&ok);
    // A value that does not convert to an integer, or a null value, is stored as Missing. For
    // example "12" is stored as 12, while "abc" or QVariant() becomes blank.
    dataOf(column).values[size_t(sourceRow)] = ok && !value.isNull() ? v : Missing;
    const int shown = displayRow(sourceRow);
    // A row that is hidden by the filter still gets its value, but no signal is sent for it.
    if (shown >= 0)
        emitColumnChanged(column, shown, shown);
}

void GridModel::setAllValues(GridColumn *column, const QVariant &value)
{
    if (!column || column->isBound())
        return;
    bool ok = false;
    const int v = value.toInt(&ok);
    std::vector<qint32> &values = dataOf(column).values;
    std::fill(values.begin(), values.end(), ok && !value.isNull() ? v : Missing);
    emitColumnChanged(column);
}

void GridModel::setValues(GridColumn *column, const std::vector<int> &sourceRows, const QVariant &value)
{
    if (!column || column->isBound())
        return;
    bool ok = false;
    const int v = value.toInt(&ok);
    std::vector<qint32> &values = dataOf(column).values;
    for (int row : sourceRows) {
        // Out-of-range rows are skipped without notice, and a single dataChanged covers the whole
        // column however many rows changed.
        if (row >= 0 && row < m_sourceRows)
            values[size_t(row)] = ok && !value.isNull() ? v : Missing;
    }
    emitColumnChanged(column);
}

QString GridModel::displayText(int displayRow, const GridColumn *column) const
{
    const int source = sourceRow(displayRow);
    if (source < 0 || !column)
        return QString();
    // A hook takes precedence even for unbound columns. Without a hook, an unbound column shows
    // empty text, and its value reaches the view only through EditRole and CheckStateRole.
    if (column->displayTextHook())
        return column->displayTextHook()(displayRow, source);
    if (!column->isBound())
        return QString();
    const QVariant v = value(source, column);
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(Blob)");
    return v.toString();
}

// ---- filtering and sorting ----------------------------------------------------------------------------

std::optional<ColumnFilter> GridModel::filter(const GridColumn *column) const
{
    const auto it = m_filters.constFind(column);
    if (it == m_filters.constEnd())
        return std::nullopt;
    return *it;
}

void GridModel::setFilter(GridColumn *column, const std::optional<ColumnFilter> &filter)
{
    if (!column)
        return;
    // Setting a filter on a column that cannot be filtered is ignored, but removing a filter is
    // always allowed.
    if (filter && !column->isFilterable())
        return;
    const std::optional<ColumnFilter> old = this->filter(column);
    // An unchanged filter causes neither a reorder nor a signal.
    if (old == filter)
        return;
    if (filter)
        m_filters.insert(column, *filter);
    else
        m_filters.remove(column);
    // While filtering is switched off, the new filter is only stored and the order stays as it is,
    // but filterChanged is still emitted.
    if (m_filterEnabled)
        reorder();
    emit filterChanged();
}

void GridModel::clearFilter()
{
    if (m_filters.isEmpty())
        return;
    // Clearing the filters also switches filtering back on. When no filters exist, nothing
    // happens, even if filtering is off.
    m_filters.clear();
    m_filterEnabled = true;
    reorder();
    emit filterChanged();
}

void GridModel::setFilterEnabled(bool on)
{
    if (on == m_filterEnabled)
        return;
    m_filterEnabled = on;
    // With no filters stored, toggling only emits the signal, because the order would come out the
    // same.
    if (!m_filters.isEmpty())
        reorder();
    emit filterChanged();
}

QString GridModel::filterDescription() const
{
    QList<CaptionedFilter> parts;
    // In column order, so the text does not depend on the order the conditions were typed in.
    for (const GridColumn *column : m_columns) {
        const auto it = m_filters.constFind(column);
        if (it != m_filters.constEnd())
            parts.append({column->caption(), *it});
    }
    return describeFilter(parts);
}

void GridModel::sortBy(GridColumn *column, Qt::SortOrder order)
{
    if (!column || !column->isSortable())
        return;
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    reorder();
    emit sortChanged();
}

void GridModel::clearSort()
{
    if (!m_sortColumn)
        return;
    m_sortColumn = nullptr;
    reorder();
    emit sortChanged();
}

void GridModel::prepareFilter(const GridColumn *column)
{
    // Fills the text cache for a text column ahead of time, so the next computeOrder can reuse it
    // instead of building it then.
    if (column && column->isBound() && column->isFilterable() && column->valueKind() == ColumnFilter::ValueKind::Text)
        filterTexts(dataOf(column).field);
}

const FilterTexts *GridModel::filterTexts(int field)
{
    const TUniQuery *q = query();
    // Gives nullptr when there is no query, its controls are disabled, it holds fewer records than
    // the model counts, or the field is out of range. computeOrder then matches row by row
    // instead.
    if (!q || q->ControlsDisabled() || m_sourceRows > q->RecordCount() || field < 0 || field >= q->FieldCount())
        return nullptr;
    FilterTexts &texts = m_filterTexts[field];
    // The cache counts as current while its size equals m_sourceRows; every source change clears
    // it, so a stale cache of the right size does not survive.
    if (texts.size() == m_sourceRows)
        return &texts;
    texts.clear();
    texts.reserve(m_sourceRows);
    for (int row = 0; row < m_sourceRows; ++row)
        texts.append(q->cellAt(row, field));
    return &texts;
}

bool GridModel::accepted(int sourceRow, const std::vector<ActiveFilter> &filters, bool direct) const
{
    const TUniQuery *q = query();
    for (const ActiveFilter &f : filters) {
        // Precomputed results come first, then a direct cell read from the query, and otherwise
        // sourceValue. A row is rejected at the first filter it fails, so all filters must pass.
        const bool ok = !f.passes.empty() ? f.passes[size_t(sourceRow)]
            : direct                      ? f.filter->matches(q->cellAt(sourceRow, f.field), f.kind)
                                          : f.filter->matches(sourceValue(sourceRow, f.field), f.kind);
        if (!ok)
            return false;
    }
    return true;
}

void GridModel::computeOrder()
{
    m_order.clear();
    m_order.reserve(size_t(m_sourceRows));
    std::vector<ActiveFilter> filters;
    if (m_filterEnabled) {
        for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
            // Each stored filter is combined with its column's field and value kind. passes starts
            // empty and is filled only for text filters whose texts could be cached.
            ActiveFilter f{&it.value(), dataOf(it.key()).field, it.key()->valueKind(), {}};
            if (f.kind == ColumnFilter::ValueKind::Text) {
                if (const FilterTexts *texts = filterTexts(f.field))
                    f.passes = texts->matches(*f.filter);
            }
            filters.push_back(std::move(f));
        }
    }
    // Values are read in place where the query holds every row and field the filter names; while it holds
    // its views still, its rows may differ from what they were told.
    const TUniQuery *q = query();
    // Direct reads are used only when the query holds every row and every filtered field is within
    // its field count.
    bool direct = q && m_sourceRows <= q->RecordCount();
    for (const ActiveFilter &f : filters)
        direct = direct && f.field >= 0 && f.field < q->FieldCount();
    for (int row = 0; row < m_sourceRows; ++row) {
        if (filters.empty() || accepted(row, filters, direct))
            m_order.push_back(row);
    }

    // Sorting runs on the rows that passed the filter. The key vectors are indexed by source row,
    // and only the kept rows get filled.
    if (m_sortColumn && m_source) {
        const int field = dataOf(m_sortColumn).field;
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // Values are read once; blanks come first in ascending order, as the database sorts nulls.
        if (m_sortColumn->valueKind() == ColumnFilter::ValueKind::Number) {
            std::vector<std::pair<bool, qlonglong>> keys(static_cast<size_t>(m_sourceRows));
            for (int row : m_order) {
                const QVariant v = sourceValue(row, field);
                bool ok = false;
                const qlonglong n = v.toLongLong(&ok);
                // Each key is a pair (present, number), and false sorts before true, so blanks
                // come first in ascending order and last in descending order. For example, 3, null
                // and 1 sort as null, 1, 3. A value that fails to convert counts as blank.
                keys[size_t(row)] = {ok && !v.isNull(), n};
            }
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
            });
        } else {
            std::vector<QString> keys(static_cast<size_t>(m_sourceRows));
            std::vector<bool> present(static_cast<size_t>(m_sourceRows), false);
            for (int row : m_order) {
                const QVariant v = sourceValue(row, field);
                present[size_t(row)] = !v.isNull();
                keys[size_t(row)] = v.toString();
            }
            // The same rule applies to text: missing values come first, then the collator decides,
            // using the Chinese (China) locale set in the constructor. An empty string is not
            // null, so it sorts among the texts.
            const auto less = [&](int a, int b) {
                if (present[size_t(a)] != present[size_t(b)])
                    return !present[size_t(a)];
                return m_collator.compare(keys[size_t(a)], keys[size_t(b)]) < 0;
            };
            // Descending order swaps the arguments instead of reversing the result, and
            // stable_sort keeps rows with equal keys in source order.
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
        }
    }
    rebuildPositions();
}

void GridModel::rebuildPositions()
{
    // Source rows that are absent from m_order keep -1.
    m_position.assign(size_t(m_sourceRows), -1);
    for (size_t i = 0; i < m_order.size(); ++i)
        m_position[size_t(m_order[i])] = int(i);
}

void GridModel::reorder()
{
    // Views see a full reset. The two extra signals bracket it, so listeners know when the mapping
    // between display and source rows is about to change and when it has changed.
    emit displayOrderAboutToChange();
    beginResetModel();
    computeOrder();
    endResetModel();
    emit displayOrderChanged();
}

QList<QVariant> GridModel::distinctValues(const GridColumn *column) const
{
    QList<QVariant> values;
    if (!column || !column->isBound())
        return values;
    const int field = dataOf(column).field;
    const bool numbers = column->valueKind() == ColumnFilter::ValueKind::Number;
    QHash<QString, QVariant> seen;
    for (int row = 0; row < m_sourceRows; ++row) {
        const QVariant v = sourceValue(row, field);
        // Nulls are skipped in both kinds of column, and empty texts are skipped in text columns
        // only.
        if (v.isNull() || (!numbers && v.toString().isEmpty()))
            continue;
        // Texts that differ only in the case of Latin letters filter alike; the first one stands for all.
        // Any other difference, a letter of another script in another case too, is a value of its own.
        const QString key = numbers ? QString::number(v.toLongLong()) : foldedForFilter(v.toString());
        if (!seen.contains(key))
            seen.insert(key, numbers ? QVariant(v.toLongLong()) : QVariant(v.toString()));
    }
    // QHash gives its values in no fixed order, so the list is sorted afterwards: numerically for
    // numbers, and by the collator for text.
    values = seen.values();
    if (numbers) {
        std::sort(values.begin(), values.end(),
                  [](const QVariant &a, const QVariant &b) { return a.toLongLong() < b.toLongLong(); });
    } else {
        std::sort(values.begin(), values.end(), [this](const QVariant &a, const QVariant &b) {
            return m_collator.compare(a.toString(), b.toString()) < 0;
        });
    }
    return values;
}

// ---- following the source -----------------------------------------------------------------------------

void GridModel::onSourceAboutToReset()
{
    // The flag records that beginResetModel has already been called, so onSourceReset does not
    // call it a second time. A source that resets without the about-to-reset signal is caught
    // there.
    m_sourceResetting = true;
    beginResetModel();
}

void GridModel::onSourceReset()
{
    if (!m_sourceResetting)
        beginResetModel();
    m_sourceResetting = false;
    m_filterTexts.clear();
    m_sourceRows = m_source ? m_source->rowCount() : 0;
    resolveFields();
    resetValues();
    computeOrder();
    endResetModel();
}

void GridModel::onSourceRowsAboutToBeInserted(int first, int last)
{
    Q_UNUSED(first);
    // New rows go to the end of the display, wherever the sort would put them, until the next reorder.
    m_pendingInsertAt = int(m_order.size());
    beginInsertRows(QModelIndex(), m_pendingInsertAt, m_pendingInsertAt + last - first);
}

void GridModel::onSourceRowsInserted(int first, int last)
{
    const int count = last - first + 1;
    // Source indices at or after the insert point shift by the count: with first 4 and count 2,
    // source row 4 becomes 6. The new rows are then appended unfiltered, even if a filter would
    // reject them.
    for (int &row : m_order) {
        if (row >= first)
            row += count;
    }
    for (int row = first; row <= last; ++row)
        m_order.push_back(row);
    m_sourceRows += count;
    m_filterTexts.clear();
    for (GridColumn *column : std::as_const(m_columns)) {
        if (!column->isBound()) {
            std::vector<qint32> &values = dataOf(column).values;
            // Unbound slots are inserted at the same source position, so each store stays aligned
            // with the source rows.
            values.insert(values.begin() + first, size_t(count), Missing);
        }
    }
    rebuildPositions();
    endInsertRows();
}

void GridModel::onSourceRowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    // Shown rows of the removed ones, last first, so the positions of the others stay right meanwhile.
    std::vector<int> shown;
    // displayRow still reads the old m_position here, which is why this step runs before
    // rebuildPositions.
    for (int row = first; row <= last; ++row) {
        const int at = displayRow(row);
        if (at >= 0)
            shown.push_back(at);
    }
    // Erasing from the highest display position down leaves the positions still to be erased
    // unchanged.
    std::sort(shown.begin(), shown.end(), std::greater<int>());
    for (int at : shown) {
        beginRemoveRows(QModelIndex(), at, at);
        m_order.erase(m_order.begin() + at);
        endRemoveRows();
    }
    for (int &row : m_order) {
        // Later source indices drop by the count: removing rows 2..4 turns source row 7 into 4.
        if (row > last)
            row -= count;
    }
    m_sourceRows -= count;
    m_filterTexts.clear();
    for (GridColumn *column : std::as_const(m_columns)) {
        if (!column->isBound()) {
            std::vector<qint32> &values = dataOf(column).values;
            values.erase(values.begin() + first, values.begin() + last + 1);
        }
    }
    rebuildPositions();
}

void GridModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    m_filterTexts.clear();
    if (m_order.empty() || m_columns.isEmpty())
        return;
    const int last = int(m_columns.size()) - 1;
    // A change to a single row repaints only that displayed row across all columns, and a change
    // spanning several rows repaints everything. Neither case reorders, so a changed value stays
    // where it is until the next reorder.
    if (topLeft.row() == bottomRight.row()) {
        const int at = displayRow(topLeft.row());
        if (at >= 0)
            emit dataChanged(index(at, 0), index(at, last));
        return;
    }
    emit dataChanged(index(0, 0), index(int(m_order.size()) - 1, last));
}

// ---- the Qt model -------------------------------------------------------------------------------------

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    const GridColumn *column = m_columns.value(index.column());
    if (!index.isValid() || !column)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), column);
    case Qt::EditRole:
        return value(sourceRow(index.row()), column);
    case Qt::CheckStateRole:
        if (column->kind() != GridColumn::Kind::CheckBox)
            return QVariant();
        // A cell is checked only when its value equals the column's checked value; anything else,
        // null included, reads as unchecked.
        return value(sourceRow(index.row()), column) == QVariant(column->checkedValue()) ? Qt::Checked
                                                                                         : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (column->kind() == GridColumn::Kind::Spin)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column->kind() == GridColumn::Kind::CheckBox)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const GridColumn *column = m_columns.value(section);
        if (column && role == Qt::DisplayRole)
            return column->caption();
        return QVariant();
    }
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    const GridColumn *column = m_columns.value(index.column());
    if (!index.isValid() || !column)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool editorKind = column->kind() == GridColumn::Kind::Text || column->kind() == GridColumn::Kind::Spin;
    // Only bound, editable Text or Spin columns can be edited in the view. setData itself does not
    // check these flags, and it writes unbound columns through setValue.
    if (column->isEditable() && column->isBound() && editorKind)
        result |= Qt::ItemIsEditable;
    return result;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    GridColumn *column = m_columns.value(index.column());
    const int source = sourceRow(index.row());
    if (!column || source < 0 || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    if (!column->isBound()) {
        setValue(source, column, value);
        return true;
    }
    TUniQuery *q = query();
    if (!q)
        return false;
    try {
        // RecNo is 1-based, hence the -1 and the +1. The query's current record is moved to the
        // edited row before any value is written.
        if (q->RecNo() - 1 != source)
            q->setRecNo(source + 1);
        const QVariant stored = q->cell(source, dataOf(column).field);
        // An editor left as it opened gives back an empty text for a missing value: that is no change.
        if (value == stored || (stored.isNull() && value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            return true;
        // Edit is called only after a real difference is found, so an unchanged cell does not put
        // the query into edit state.
        q->Edit();
        q->setFieldValue(dataOf(column).field, value);
        return true;
    } catch (const std::exception &e) {
        // A failure from the query is reported in a message box and the edit is refused.
        showErrorBox(e);
        return false;
    }
}
