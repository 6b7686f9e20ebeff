#pragma once

#include "components/db/DatasetModel.h"
#include "components/widgets/grid/GridColumn.h"
#include "components/widgets/grid/GridFilter.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHash>
#include <QList>
#include <QPointer>

#include <limits>
#include <map>
#include <optional>
#include <vector>

class TUniQuery;

// The rows a data grid shows: the rows of its query (the source), each with the values of the grid's
// unbound columns, filtered and sorted into display order. Rows are "source rows" in load order and
// "display rows" as shown; the model's own rows are display rows and its columns are the grid's columns,
// hidden ones included.
//
// Filtering and sorting never change the source rows, so everything that works on loaded rows (key lists,
// checks) sees all of them in load order whatever is shown. A reload of the query keeps the filter and the
// sort and forgets the unbound values.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The unbound value of a row that was never given one.
    static constexpr qint32 Missing = std::numeric_limits<qint32>::min();

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    DatasetModel *source() const { return m_source; }
    void setSource(DatasetModel *source);
    TUniQuery *query() const;

    // Columns, in the order they were added; `fieldName` empty makes an unbound column.
    GridColumn *addColumn(const QString &name, const QString &fieldName = QString());
    const QList<GridColumn *> &columns() const { return m_columns; }
    GridColumn *column(int index) const { return m_columns.value(index); }
    GridColumn *columnByName(const QString &name) const;

    // Rows.
    int recordCount() const { return m_sourceRows; }
    int displayedCount() const { return int(m_order.size()); }
    // -1 outside the rows, and for a source row the filter hides.
    int sourceRow(int displayRow) const;
    int displayRow(int sourceRow) const;

    // A value as stored: the field of a bound column, the grid's value of an unbound one (null when
    // missing).
    QVariant value(int sourceRow, const GridColumn *column) const;
    // Unbound columns only. Setting many at once tells the views once.
    void setValue(int sourceRow, GridColumn *column, const QVariant &value);
    void setAllValues(GridColumn *column, const QVariant &value);
    void setValues(GridColumn *column, const std::vector<int> &sourceRows, const QVariant &value);
    // The shown text of a cell: the column's display-text hook, or the value as text.
    QString displayText(int displayRow, const GridColumn *column) const;

    // Filtering: one condition per column, all of them must hold. A filter can be switched off without
    // forgetting it.
    std::optional<ColumnFilter> filter(const GridColumn *column) const;
    void setFilter(GridColumn *column, const std::optional<ColumnFilter> &filter);
    void clearFilter();
    bool hasFilter() const { return !m_filters.isEmpty(); }
    bool filterEnabled() const { return m_filterEnabled; }
    void setFilterEnabled(bool on);
    QString filterDescription() const;
    // Reads the values of `column` for a filter ahead of it, as when the learner starts to type one: the
    // filter itself then takes less time. What is read is kept until the rows change.
    void prepareFilter(const GridColumn *column);

    // Sorting by one column; rows of equal values keep their load order.
    GridColumn *sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void sortBy(GridColumn *column, Qt::SortOrder order);
    void clearSort();

    // The distinct values of a column over the loaded rows, in sort order, blanks left out.
    QList<QVariant> distinctValues(const GridColumn *column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A bound cell is written into the query's current row, which is moved to the cell's row first and
    // left in edit state: the change is stored when the row is posted. A refused change is reported with
    // an error box and gives false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // Filtering or sorting is about to put the rows in another order, and has.
    void displayOrderAboutToChange();
    void displayOrderChanged();
    void filterChanged();
    void sortChanged();
    // A column's looks or layout changed.
    void columnChanged(GridColumn *column);

private:
    friend class GridColumn;

    struct ColumnData {
        int field = -1;               // source column of a bound column
        std::vector<qint32> values;   // an unbound column's values by source row
    };

    void connectSource();
    void onSourceAboutToReset();
    void onSourceReset();
    void onSourceRowsAboutToBeInserted(int first, int last);
    void onSourceRowsInserted(int first, int last);
    void onSourceRowsRemoved(int first, int last);
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void resolveFields();
    void resetValues();
    // Filter and sort the source rows into m_order; no signals.
    void computeOrder();
    void reorder();
    void rebuildPositions();
    QVariant sourceValue(int sourceRow, int field) const;
    struct ActiveFilter {
        const ColumnFilter *filter;
        int field;
        ColumnFilter::ValueKind kind;
        std::vector<bool> passes; // by source row, when the filter has read the field's texts in one block
    };
    // The texts of `field` as read from the query, taken now when they are not kept yet; null where the
    // query's rows may differ from what the model was told (while its views are held).
    const FilterTexts *filterTexts(int field);
    bool accepted(int sourceRow, const std::vector<ActiveFilter> &filters, bool direct) const;
    ColumnData &dataOf(const GridColumn *column);
    const ColumnData &dataOf(const GridColumn *column) const;
    void emitColumnChanged(const GridColumn *column, int firstDisplay = -1, int lastDisplay = -1);

    QPointer<DatasetModel> m_source;
    QList<GridColumn *> m_columns;
    QHash<const GridColumn *, ColumnData> m_columnData;
    int m_sourceRows = 0;
    std::vector<int> m_order;    // display row -> source row
    std::vector<int> m_position; // source row -> display row, -1 when filtered out

    QHash<const GridColumn *, ColumnFilter> m_filters;
    std::map<int, FilterTexts> m_filterTexts; // by field; forgotten whenever the rows change
    bool m_filterEnabled = true;
    GridColumn *m_sortColumn = nullptr;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QCollator m_collator;
    bool m_sourceResetting = false;
    int m_pendingInsertAt = -1;
};
