#pragma once

#include "components/db/TUniQuery.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <vector>

// The rows of a query as a tree: each row hangs under the row whose key field equals its parent field, and
// rows whose parent field holds the root value stand at the top. One column per field, as in the query.
//
// Rows whose parent is missing, empty or the row itself stand at the top too, and so do rows that only
// reach each other through their parents (a cycle): the first of them in query order becomes a top-level
// node and the rest of the cycle hangs below it. Every row is shown exactly once, whatever the data.
//
// The tree is rebuilt whenever rows come or go or a key or parent changes; a changed name only repaints.
class DBTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static inline const QString MimeType = QStringLiteral("application/x-zorvent-tree-nodes");

    explicit DBTreeModel(QObject *parent = nullptr);

    TUniQuery *dataSet() const { return m_query; }
    void setDataSet(TUniQuery *query);

    QString keyFieldName() const { return m_keyFieldName; }
    void setKeyFieldName(const QString &name);
    QString parentFieldName() const { return m_parentFieldName; }
    void setParentFieldName(const QString &name);
    QVariant rootValue() const { return m_rootValue; }
    void setRootValue(const QVariant &value);

    void setDragEnabled(bool on) { m_dragEnabled = on; }

    // The node of a query row (0-based); invalid when the row has none.
    QModelIndex indexOfRow(int row, int column = 0) const;
    // The query row of a node; -1 for an invalid index.
    int rowOfIndex(const QModelIndex &index) const;
    // The query row whose key is `key`; -1 when there is none.
    int rowOfKey(const QString &key) const;
    QString keyOfRow(int row) const;
    // Every row below `row`, each once, in no promised order.
    QList<int> descendantRows(int row) const;
    bool rowHasChildren(int row) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes through the query's edit and post; a refused edit is shown with ShowError and undone.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Dragging nodes: a drop on a node makes the dragged nodes its children, a drop between nodes makes
    // them siblings there, a drop on empty space puts them at the top. A drop on a dragged node or below
    // one is refused, so no drag can make a cycle. Siblings have no stored order.
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    // A value was written through setData.
    void editValueChanged(int row);

private:
    struct Node {
        int parent = -1;   // query row of the parent node, -1 at the top
        int position = 0;  // place among its siblings
        QList<int> children;
    };

    void connectQuery();
    void beginRebuild();
    void endRebuild();
    void build();
    void onRowChanged(int row);
    int keyColumn() const;
    int parentColumn() const;
    bool isRootValue(const QVariant &value) const;
    // The parent value a drop gives and the rows it moves; false when the drop is refused.
    bool dropTarget(const QMimeData *data, const QModelIndex &parent, QString *parentValue,
                    QList<int> *rows) const;

    QPointer<TUniQuery> m_query;
    QString m_keyFieldName;
    QString m_parentFieldName;
    QVariant m_rootValue = QStringLiteral("-1");
    bool m_dragEnabled = false;

    std::vector<Node> m_nodes; // one per query row
    QList<int> m_roots;
    QHash<QString, int> m_rowByKey;
    // Key and parent of each row as last built, to tell a moved node from a renamed one.
    std::vector<QString> m_keys;
    std::vector<QString> m_parents;
    bool m_resetting = false;
};
