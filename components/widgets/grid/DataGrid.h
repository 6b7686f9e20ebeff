#pragma once

#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/GridColumn.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

class GridFilterBox;
class GridFooter;
class GridHeader;
class GridModel;
class GridPopup;
class GridView;
class QHeaderView;
class QTableView;

// A data-aware grid over the query of a data source: columns bound to fields or unbound, a row indicator,
// a filter row under the column headers with a value list behind each header's filter button, a filter
// box that reads the filter out, a footer with the number of displayed rows, sorting by a click on a
// header, in-place editing and one or many selected rows. Its focused row is the query's current row in
// both directions.
//
// In-place edits go into the query's current row, which the first keystroke puts into edit state; the row
// is posted when the focus leaves it or when the caller posts the query. Whatever an open editor holds is
// written into the row before any post of the query, so a post or a reload never loses it.
//
// Rows are told apart as in GridModel: source rows in load order, display rows as shown.
class DataGrid : public QFrame
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSource(TDataSource *source);
    TUniQuery *DataSet() const;
    GridModel *model() const { return m_model; }

    // Columns in the order added; shown left to right in that order until moved.
    GridColumn *addColumn(const QString &name, const QString &fieldName = QString());
    QList<GridColumn *> columns() const;
    GridColumn *column(const QString &name) const;
    // Position among all columns, hidden ones included.
    int visualIndex(const GridColumn *column) const;
    void setVisualIndex(GridColumn *column, int position);

    void setMultiSelect(bool on);
    void setRowIndicatorVisible(bool on);
    void setFooterVisible(bool on);
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const;
    // The text across an empty filter row.
    void setFilterRowHint(const QString &hint);
    QString filterRowHint() const;
    // Columns share the width of the grid in proportion to their widths, none narrower than its caption
    // and its cells need; no horizontal scroll bar.
    void setColumnAutoWidth(bool on);

    // The focused row; -1 without one.
    int focusedSourceRow() const;
    int focusedDisplayRow() const;
    // Focuses and selects the row (clamped to the displayed rows) and makes it the query's current row.
    void setFocusedDisplayRow(int displayRow);
    // Selected rows as source rows, in display order.
    std::vector<int> selectedSourceRows() const;
    int selectedRowCount() const;

    // What a filter row cell holds, and typing it there followed by Enter.
    QString filterRowText(const GridColumn *column) const;
    void setFilterRowText(GridColumn *column, const QString &text);

    // The footer's text under a column; empty where the column has none.
    QString footerText(const GridColumn *column) const;

    // Writes an open cell editor's value into the query's row (which then is in edit state) and closes
    // the editor; a refused value is reported and the editor stays open. True when no editor is left open.
    bool commitEditor();
    bool isEditing() const;

    // The pop-up of a pop-up column, open on the focused row.
    void showPopup(GridColumn *column);
    QWidget *popupWindow() const;

    QTableView *tableView() const;
    QHeaderView *header() const;
    QWidget *filterBox() const;

signals:
    // The focused row moved to another row, or the rows were loaded again; -1 without a focused row.
    void focusedRowChanged(int sourceRow);
    void selectionChanged();
    // A button of a button column was clicked on a row (which is focused first).
    void buttonClicked(GridColumn *column, int button, int sourceRow);
    // The user changed an unbound value (a check box).
    void valueChanged(GridColumn *column, int sourceRow);
    // A click on a column's header (not on its filter button or filter row cell).
    void headerClicked(GridColumn *column);
    // The pop-up of a column shows its widget, for the focused row.
    void popupShown(GridColumn *column, int sourceRow);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class GridView;
    friend class GridDelegate;
    friend class GridHeader;

    void onQueryCurrentRowChanged(int row);
    void onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onHeaderClicked(int logical);
    void onColumnChanged(GridColumn *column);
    void onModelAboutToReset();
    void onModelReset();
    void onOrderAboutToChange();
    void onOrderChanged();
    void onFilterChanged();
    void onUpdateRecord();
    void syncFocusFromQuery();
    void reportFocus();
    void applyColumn(GridColumn *column);
    void fitColumns();
    int minimumWidth(const GridColumn *column) const;
    QList<GridColumn *> shownColumns() const;
    void onSectionResized(int logical, int oldSize, int newSize);
    void updateRowHeight();
    void beginRowEdit();
    void userToggled(const QModelIndex &index);
    void userStepped(const QModelIndex &index, int step);
    void userButton(const QModelIndex &index, int button);
    void focusRowOf(const QModelIndex &index);

    GridModel *m_model;
    GridView *m_view;
    GridHeader *m_header;
    GridFooter *m_footer;
    GridFilterBox *m_filterBox;
    GridPopup *m_popup;
    QPointer<TDataSource> m_dataSource;
    QPointer<TUniQuery> m_query;

    bool m_autoWidth = false;
    bool m_fitting = false;
    bool m_syncing = false;
    int m_reportedRow = -2;
    bool m_reordering = false;
    int m_focusBeforeReorder = -1;
    std::vector<int> m_selectionBeforeReorder;
};
