#include "components/db/CheckColumnModel.h"

CheckColumnModel::CheckColumnModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void CheckColumnModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Flat tables only: rows and columns of the root.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            resetChecks();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            m_checks.insert(first, last - first + 1, 0);
            endInsertRows();
        });
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
        connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            m_checks.remove(first, last - first + 1);
            endRemoveRows();
        });
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
                });
        connect(source, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    if (orientation == Qt::Horizontal)
                        emit headerDataChanged(orientation, fromSourceColumn(first), fromSourceColumn(last));
                    else
                        emit headerDataChanged(orientation, first, last);
                });
        // Rows moved or columns changed: the checks cannot tell which row is which any more.
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
            resetChecks();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::columnsInserted, this, [this] {
            resetChecks();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::columnsRemoved, this, [this] {
            resetChecks();
            endResetModel();
        });
    }
    resetChecks();
    endResetModel();
}

void CheckColumnModel::resetChecks()
{
    m_checks.fill(0, sourceModel() ? sourceModel()->rowCount() : 0);
}

int CheckColumnModel::checkValue(int row) const
{
    return row >= 0 && row < m_checks.size() ? m_checks.at(row) : 0;
}

void CheckColumnModel::setCheckValue(int row, int value)
{
    if (row < 0 || row >= m_checks.size() || m_checks.at(row) == quint8(value != 0))
        return;
    m_checks[row] = value != 0;
    const QModelIndex cell = index(row, CheckColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void CheckColumnModel::setAllChecks(int value)
{
    if (m_checks.isEmpty())
        return;
    m_checks.fill(value != 0);
    emit dataChanged(index(0, CheckColumn), index(int(m_checks.size()) - 1, CheckColumn), {Qt::CheckStateRole});
}

QList<int> CheckColumnModel::checkedRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_checks.size(); ++row) {
        if (m_checks.at(row))
            rows.append(row);
    }
    return rows;
}

QModelIndex CheckColumnModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex CheckColumnModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int CheckColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : int(m_checks.size());
}

int CheckColumnModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount() + 1;
}

bool CheckColumnModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

QModelIndex CheckColumnModel::buddy(const QModelIndex &index) const
{
    // Views send clicks to the buddy of a cell; the check column has no source cell to be its buddy.
    if (index.isValid() && index.column() == CheckColumn)
        return index;
    return QAbstractProxyModel::buddy(index);
}

QModelIndex CheckColumnModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid() || proxyIndex.column() == CheckColumn)
        return QModelIndex();
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column() - 1);
}

QModelIndex CheckColumnModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    return index(sourceIndex.row(), fromSourceColumn(sourceIndex.column()));
}

QVariant CheckColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.column() != CheckColumn)
        return QAbstractProxyModel::data(index, role);
    if (role == Qt::CheckStateRole)
        return checkValue(index.row()) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool CheckColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != CheckColumn)
        return QAbstractProxyModel::setData(index, value, role);
    if (role != Qt::CheckStateRole)
        return false;
    setCheckValue(index.row(), value.toInt() == Qt::Checked ? 1 : 0);
    emit checkEdited(index.row());
    return true;
}

Qt::ItemFlags CheckColumnModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == CheckColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return QAbstractProxyModel::flags(index);
}

QVariant CheckColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel() || orientation == Qt::Vertical)
        return QVariant();
    const auto set = m_headers.constFind({section, role == Qt::EditRole ? int(Qt::DisplayRole) : role});
    if (set != m_headers.cend())
        return *set;
    return section == CheckColumn ? QVariant() : sourceModel()->headerData(section - 1, orientation, role);
}

bool CheckColumnModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0)
        return false;
    m_headers.insert({section, role == Qt::EditRole ? int(Qt::DisplayRole) : role}, value);
    if (section < columnCount())
        emit headerDataChanged(orientation, section, section);
    return true;
}
