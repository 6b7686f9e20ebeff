#pragma once

#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QVariant>

class DBTreeModel;
class TDataSource;
class TUniQuery;

// A tree list bound to a query: the query's rows as nodes (key field, parent field, root value), its
// current row as the focused node in both directions, names edited in place and written back through the
// query, single or multiple selection, nodes moved by dragging.
//
// Several tree lists may show one query; each follows the query's current row, so a node focused in one
// is the focused node of all.
//
// An indicator column runs down the left edge, one cell per row; the focused node's cell shows a bar.
//
// A plain click selects the node alone, also one of several selected, and focuses it. A second plain click
// on the focused node, when it is the one selected, opens its name editor; clicks with Ctrl or Shift only
// select.
class TcxDBTreeList : public QTreeView
{
    Q_OBJECT

public:
    explicit TcxDBTreeList(QWidget *parent = nullptr);
    ~TcxDBTreeList() override;

    void setDataSource(TDataSource *source);
    // The query the tree shows (through its data source).
    TUniQuery *DataSet() const;
    DBTreeModel *treeModel() const { return m_model; }

    QString KeyField() const;
    void setKeyField(const QString &name);
    QString ParentField() const;
    void setParentField(const QString &name);
    QVariant RootValue() const;
    void setRootValue(const QVariant &value);

    // The fields shown as columns, in the query's order; all others are hidden.
    void setVisibleFields(const QStringList &names);
    // The first shown column; -1 when none is shown.
    int FirstVisibleColumn() const;

    bool MultiSelect() const;
    void setMultiSelect(bool on);
    void setNodesDraggable(bool on);

    // The focused node is the query's current row.
    bool HasFocusedNode() const;
    int FocusedRow() const;
    // Selected nodes as query rows and as keys, in the order they were selected.
    int SelectionCount() const { return int(m_selectionOrder.size()); }
    QList<int> SelectedRows() const;
    QStringList SelectedKeys() const { return m_selectionOrder; }

    QList<int> DescendantRows(int row) const;

    // The width of the indicator column.
    static constexpr int IndicatorWidth = 12;
    // Where the focused node's mark is drawn, in the tree list's own coordinates; empty without a focused
    // node in view.
    QRect IndicatorMarkRect() const;

    void FullExpand();
    // Opens the in-place editor of the first shown column on the focused node.
    void ShowEditor();
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends an edit in progress as leaving the editor does: what was typed goes to the row.
    void PostEditor();

signals:
    void FocusedNodeChanged();
    void SelectionChanged();
    // The user changed a value in place.
    void EditValueChanged();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    using QTreeView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    class Indicator;
    friend class Indicator;

    void onModelAboutToReset();
    void onModelReset();
    void onDataSetCurrentRowChanged();
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void syncCurrent(bool keepSelection);
    void applyColumns();
    void restoreExpansion();

    DBTreeModel *m_model;
    Indicator *m_indicator;
    TDataSource *m_dataSource = nullptr;
    QStringList m_visibleFields;

    QStringList m_selectionOrder; // keys
    QSet<QString> m_selectedSet;  // the same keys, for lookups
    QSet<QString> m_collapsed;    // keys of collapsed nodes; all others stay expanded
    QString m_currentKeyBeforeReset;
    bool m_syncing = false;
    bool m_restoring = false;
    QPoint m_hoverPos;
    bool m_hovering = false;
    // The node a plain left button press went to, while it is held; -1 for any other press.
    int m_plainPressRow = -1;
    // Whether that node was the focused node and the only one selected: its click renames it.
    bool m_pressMayRename = false;
};
