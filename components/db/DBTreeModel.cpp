#include "components/db/DBTreeModel.h"

#include "components/db/EDatabaseError.h"
#include "components/db/TUniQuery.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

QStringList decodeKeys(const QMimeData *data)
{
    QStringList keys;
    if (!data || !data->hasFormat(DBTreeModel::MimeType))
        return keys;
    QByteArray bytes = data->data(DBTreeModel::MimeType);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream >> keys;
    if (stream.status() != QDataStream::Ok)
        keys.clear();
    return keys;
}

} // namespace

DBTreeModel::DBTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void DBTreeModel::setDataSet(TUniQuery *query)
{
    if (query == m_query)
        return;
    beginResetModel();
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    connectQuery();
    build();
    endResetModel();
}

void DBTreeModel::setKeyFieldName(const QString &name)
{
    beginResetModel();
    m_keyFieldName = name;
    build();
    endResetModel();
}

void DBTreeModel::setParentFieldName(const QString &name)
{
    beginResetModel();
    m_parentFieldName = name;
    build();
    endResetModel();
}

void DBTreeModel::setRootValue(const QVariant &value)
{
    beginResetModel();
    m_rootValue = value;
    build();
    endResetModel();
}

void DBTreeModel::connectQuery()
{
    if (!m_query)
        return;
    // Rows coming or going shift the rows of every node after them: the tree is built again around it.
    connect(m_query, &TUniQuery::aboutToReset, this, &DBTreeModel::beginRebuild);
    connect(m_query, &TUniQuery::dataReset, this, &DBTreeModel::endRebuild);
    connect(m_query, &TUniQuery::rowAboutToBeInserted, this, &DBTreeModel::beginRebuild);
    connect(m_query, &TUniQuery::rowInserted, this, &DBTreeModel::endRebuild);
    connect(m_query, &TUniQuery::rowAboutToBeRemoved, this, &DBTreeModel::beginRebuild);
    connect(m_query, &TUniQuery::rowRemoved, this, &DBTreeModel::endRebuild);
    connect(m_query, &TUniQuery::rowChanged, this, &DBTreeModel::onRowChanged);
    connect(m_query, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_query = nullptr;
        build();
        endResetModel();
    });
}

void DBTreeModel::beginRebuild()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DBTreeModel::endRebuild()
{
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    build();
    endResetModel();
}

void DBTreeModel::onRowChanged(int row)
{
    if (m_resetting)
        return;
    if (row < 0 || size_t(row) >= m_nodes.size()) {
        beginResetModel();
        build();
        endResetModel();
        return;
    }
    const int kc = keyColumn();
    const int pc = parentColumn();
    const QString key = kc >= 0 ? m_query->cell(row, kc).toString() : QString();
    const QString parent = pc >= 0 ? m_query->cell(row, pc).toString() : QString();
    if (key != m_keys[size_t(row)] || parent != m_parents[size_t(row)]) {
        beginResetModel();
        build();
        endResetModel();
        return;
    }
    const int columns = columnCount();
    if (columns > 0)
        emit dataChanged(indexOfRow(row, 0), indexOfRow(row, columns - 1));
}

int DBTreeModel::keyColumn() const
{
    return m_query ? m_query->FieldIndex(m_keyFieldName) : -1;
}

int DBTreeModel::parentColumn() const
{
    return m_query ? m_query->FieldIndex(m_parentFieldName) : -1;
}

bool DBTreeModel::isRootValue(const QVariant &value) const
{
    return !value.isNull() && value.toString() == m_rootValue.toString();
}

void DBTreeModel::build()
{
    const int n = m_query && m_query->Active() ? m_query->RecordCount() : 0;
    m_nodes.assign(size_t(n), Node());
    m_roots.clear();
    m_rowByKey.clear();
    m_keys.assign(size_t(n), QString());
    m_parents.assign(size_t(n), QString());
    if (n == 0)
        return;

    const int kc = keyColumn();
    const int pc = parentColumn();
    m_rowByKey.reserve(n);
    for (int r = 0; r < n; ++r) {
        if (kc >= 0)
            m_keys[size_t(r)] = m_query->cell(r, kc).toString();
        if (pc >= 0)
            m_parents[size_t(r)] = m_query->cell(r, pc).toString();
        const QString &key = m_keys[size_t(r)];
        if (!key.isEmpty() && !m_rowByKey.contains(key))
            m_rowByKey.insert(key, r);
    }

    // The parent each row names, where that row exists.
    std::vector<int> named(size_t(n), -1);
    if (kc >= 0 && pc >= 0) {
        for (int r = 0; r < n; ++r) {
            const QString &parent = m_parents[size_t(r)];
            if (parent.isEmpty() || isRootValue(m_query->cell(r, pc)))
                continue;
            const int p = m_rowByKey.value(parent, -1);
            if (p != r)
                named[size_t(r)] = p;
            if (named[size_t(r)] >= 0)
                m_nodes[size_t(p)].children.append(r);
        }
    }

    // Walk down from the top-level rows; what stays unreached hangs in a cycle, and the first such row
    // in query order is lifted to the top so the cycle shows once, below it.
    std::vector<int> parentOf(size_t(n), -1);
    std::vector<char> reached(size_t(n), 0);
    std::vector<int> stack;
    stack.reserve(size_t(n));
    const auto claim = [&](int start) {
        reached[size_t(start)] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const int x = stack.back();
            stack.pop_back();
            for (int child : std::as_const(m_nodes[size_t(x)].children)) {
                if (reached[size_t(child)])
                    continue;
                reached[size_t(child)] = 1;
                parentOf[size_t(child)] = x;
                stack.push_back(child);
            }
        }
    };
    for (int r = 0; r < n; ++r) {
        if (named[size_t(r)] < 0)
            claim(r);
    }
    for (int r = 0; r < n; ++r) {
        if (!reached[size_t(r)])
            claim(r);
    }

    // Siblings in query order.
    for (Node &node : m_nodes)
        node.children.clear();
    for (int r = 0; r < n; ++r) {
        const int p = parentOf[size_t(r)];
        m_nodes[size_t(r)].parent = p;
        QList<int> &siblings = p < 0 ? m_roots : m_nodes[size_t(p)].children;
        m_nodes[size_t(r)].position = int(siblings.size());
        siblings.append(r);
    }
}

QModelIndex DBTreeModel::indexOfRow(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_nodes.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(m_nodes[size_t(row)].position, column, quintptr(row));
}

int DBTreeModel::rowOfIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const int row = int(index.internalId());
    return size_t(row) < m_nodes.size() ? row : -1;
}

int DBTreeModel::rowOfKey(const QString &key) const
{
    return m_rowByKey.value(key, -1);
}

QString DBTreeModel::keyOfRow(int row) const
{
    return row >= 0 && size_t(row) < m_keys.size() ? m_keys[size_t(row)] : QString();
}

QList<int> DBTreeModel::descendantRows(int row) const
{
    QList<int> rows;
    if (row < 0 || size_t(row) >= m_nodes.size())
        return rows;
    QList<int> pending = m_nodes[size_t(row)].children;
    while (!pending.isEmpty()) {
        const int x = pending.takeLast();
        rows.append(x);
        pending.append(m_nodes[size_t(x)].children);
    }
    return rows;
}

bool DBTreeModel::rowHasChildren(int row) const
{
    return row >= 0 && size_t(row) < m_nodes.size() && !m_nodes[size_t(row)].children.isEmpty();
}

QModelIndex DBTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCount())
        return QModelIndex();
    const int p = rowOfIndex(parent);
    if (parent.isValid() && p < 0)
        return QModelIndex();
    const QList<int> &list = p < 0 ? m_roots : m_nodes[size_t(p)].children;
    if (row < 0 || row >= list.size())
        return QModelIndex();
    return createIndex(row, column, quintptr(list[row]));
}

QModelIndex DBTreeModel::parent(const QModelIndex &child) const
{
    const int r = rowOfIndex(child);
    if (r < 0)
        return QModelIndex();
    const int p = m_nodes[size_t(r)].parent;
    if (p < 0)
        return QModelIndex();
    return createIndex(m_nodes[size_t(p)].position, 0, quintptr(p));
}

int DBTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_roots.size());
    if (parent.column() > 0)
        return 0;
    const int p = rowOfIndex(parent);
    return p < 0 ? 0 : int(m_nodes[size_t(p)].children.size());
}

int DBTreeModel::columnCount(const QModelIndex &) const
{
    return m_query ? m_query->FieldCount() : 0;
}

bool DBTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant DBTreeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int r = rowOfIndex(index);
    if (r < 0 || !m_query)
        return QVariant();
    const QVariant value = m_query->cell(r, index.column());
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(Blob)");
    return value;
}

QVariant DBTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_query)
        return QVariant();
    return m_query->FieldNames().value(section);
}

Qt::ItemFlags DBTreeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return m_dragEnabled ? result | Qt::ItemIsDropEnabled : result;
    if (m_query && m_query->FieldUpdatable(index.column()))
        result |= Qt::ItemIsEditable;
    if (m_dragEnabled)
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return result;
}

bool DBTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int r = rowOfIndex(index);
    if (!m_query || r < 0 || role != Qt::EditRole)
        return false;
    try {
        if (r != m_query->RecNo() - 1)
            m_query->setRecNo(r + 1);
        m_query->Edit();
        m_query->setFieldValue(index.column(), value);
        m_query->Post();
    } catch (const std::exception &e) {
        try {
            m_query->Cancel();
        } catch (...) {
        }
        showErrorBox(e);
        return false;
    }
    emit editValueChanged(r);
    return true;
}

Qt::DropActions DBTreeModel::supportedDropActions() const
{
    return m_dragEnabled ? Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropActions DBTreeModel::supportedDragActions() const
{
    return m_dragEnabled ? Qt::MoveAction : Qt::IgnoreAction;
}

QStringList DBTreeModel::mimeTypes() const
{
    return {MimeType};
}

QMimeData *DBTreeModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList keys;
    for (const QModelIndex &index : indexes) {
        const QString key = keyOfRow(rowOfIndex(index));
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    if (keys.isEmpty())
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << keys;
    auto *data = new QMimeData;
    data->setData(MimeType, bytes);
    return data;
}

bool DBTreeModel::dropTarget(const QMimeData *data, const QModelIndex &parent, QString *parentValue,
                             QList<int> *rows) const
{
    if (!m_dragEnabled || !m_query || !m_query->Active() || parentColumn() < 0)
        return false;
    const QStringList keys = decodeKeys(data);
    QList<int> moved;
    for (const QString &key : keys) {
        const int r = rowOfKey(key);
        if (r >= 0)
            moved.append(r);
    }
    if (moved.isEmpty())
        return false;
    const int target = rowOfIndex(parent);
    if (parent.isValid() && target < 0)
        return false;
    if (target >= 0 && m_keys[size_t(target)].isEmpty())
        return false;
    // Nothing may land on itself or below itself.
    for (int x = target; x >= 0; x = m_nodes[size_t(x)].parent) {
        if (moved.contains(x))
            return false;
    }
    // A node dragged along with one of its ancestors moves with that ancestor and keeps its own parent.
    const QList<int> dragged = moved;
    moved.removeIf([this, &dragged](int r) {
        for (int x = m_nodes[size_t(r)].parent; x >= 0; x = m_nodes[size_t(x)].parent) {
            if (dragged.contains(x))
                return true;
        }
        return false;
    });
    if (parentValue)
        *parentValue = target >= 0 ? m_keys[size_t(target)] : m_rootValue.toString();
    if (rows)
        *rows = moved;
    return true;
}

bool DBTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                  const QModelIndex &parent) const
{
    return action == Qt::MoveAction && dropTarget(data, parent, nullptr, nullptr);
}

bool DBTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                               const QModelIndex &parent)
{
    QString parentValue;
    QList<int> rows;
    if (action != Qt::MoveAction || !dropTarget(data, parent, &parentValue, &rows))
        return false;
    // Rows keep their places in the query while parents change, so the rows found above stay valid.
    const int pc = parentColumn();
    for (int r : std::as_const(rows)) {
        if (m_query->cell(r, pc).toString() == parentValue && !m_query->cell(r, pc).isNull())
            continue;
        try {
            m_query->setRecNo(r + 1);
            m_query->Edit();
            m_query->setFieldValue(pc, parentValue);
            m_query->Post();
        } catch (const std::exception &e) {
            try {
                m_query->Cancel();
            } catch (...) {
            }
            showErrorBox(e);
            return false;
        }
    }
    return true;
}
