#include "components/db/DatasetModel.h"

#include "components/db/EDatabaseError.h"
#include "components/db/TUniQuery.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QTimer>

bool DatasetModel::isShownBy(const QAbstractItemView *view) const
{
    for (const QAbstractItemModel *model = view->model(); model;) {
        if (model == this)
            return true;
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
    return false;
}

DatasetModel::DatasetModel(TUniQuery *query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{
    connectQuery();
    takeShape();
}

void DatasetModel::takeShape()
{
    m_rowCount = m_query ? m_query->RecordCount() : 0;
    m_columnCount = m_query ? m_query->FieldCount() : 0;
}

void DatasetModel::setQuery(TUniQuery *query)
{
    if (query == m_query)
        return;
    beginResetModel();
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    connectQuery();
    takeShape();
    endResetModel();
    for (const QPointer<QAbstractItemView> &view : std::as_const(m_views))
        syncView(view);
}

void DatasetModel::connectQuery()
{
    if (!m_query)
        return;
    connect(m_query, &TUniQuery::aboutToReset, this, &DatasetModel::onAboutToReset);
    connect(m_query, &TUniQuery::dataReset, this, &DatasetModel::onReset);
    // While rows come and go a view moves its own current row to a neighbour; that is no move of the user,
    // and the query says where its current row ends up right after.
    connect(m_query, &TUniQuery::rowAboutToBeInserted, this, [this](int row) {
        ++m_rowsChanging;
        beginInsertRows(QModelIndex(), row, row);
    });
    connect(m_query, &TUniQuery::rowInserted, this, [this](int) {
        ++m_rowCount;
        endInsertRows();
        --m_rowsChanging;
    });
    connect(m_query, &TUniQuery::rowAboutToBeRemoved, this, [this](int row) {
        ++m_rowsChanging;
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(m_query, &TUniQuery::rowRemoved, this, [this](int) {
        --m_rowCount;
        endRemoveRows();
        --m_rowsChanging;
    });
    connect(m_query, &TUniQuery::rowChanged, this, [this](int row) {
        if (row >= 0 && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(m_query, &TUniQuery::currentRowChanged, this, &DatasetModel::onCurrentRowChanged);
    connect(m_query, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_query = nullptr;
        takeShape();
        endResetModel();
    });
}

void DatasetModel::onAboutToReset()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DatasetModel::onReset()
{
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    takeShape();
    endResetModel();
}

int DatasetModel::fieldColumn(const QString &fieldName) const
{
    return m_query ? m_query->FieldIndex(fieldName) : -1;
}

void DatasetModel::bindView(QAbstractItemView *view)
{
    if (!view)
        return;
    if (!isShownBy(view))
        view->setModel(this);
    m_views.removeIf([](const QPointer<QAbstractItemView> &v) { return v.isNull(); });
    if (!m_views.contains(view))
        m_views.append(view);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, v = QPointer<QAbstractItemView>(view)](const QModelIndex &current) {
                if (v)
                    onViewCurrentChanged(v, current);
            });
    syncView(view);
}

void DatasetModel::onCurrentRowChanged(int)
{
    for (const QPointer<QAbstractItemView> &view : std::as_const(m_views))
        syncView(view);
}

void DatasetModel::syncView(QAbstractItemView *view)
{
    if (!view || !m_query || !isShownBy(view) || !view->selectionModel())
        return;
    const int row = m_query->RecNo() - 1;
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (row < 0 || row >= rowCount()) {
        if (current.isValid()) {
            m_syncing = true;
            view->selectionModel()->clearCurrentIndex();
            m_syncing = false;
        }
        return;
    }
    if (current.isValid() && current.row() == row)
        return;
    const int column = current.isValid() ? current.column() : 0;
    const auto command = view->selectionMode() == QAbstractItemView::SingleSelection
                             ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                             : QItemSelectionModel::NoUpdate;
    m_syncing = true;
    view->selectionModel()->setCurrentIndex(view->model()->index(row, column), command);
    m_syncing = false;
}

void DatasetModel::onViewCurrentChanged(QAbstractItemView *view, const QModelIndex &current)
{
    if (m_syncing || m_resetting || m_rowsChanging > 0 || !m_query || !current.isValid() || current.row() == m_query->RecNo() - 1)
        return;
    try {
        m_query->setRecNo(current.row() + 1);
    } catch (const std::exception &e) {
        // Leaving a row posts its edit; when that fails the row stays current, and the view goes back to it
        // once this change of its own has finished.
        showErrorBox(e);
        QTimer::singleShot(0, this, [this, v = QPointer<QAbstractItemView>(view)] { syncView(v); });
    }
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_rowCount;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_columnCount;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_query || !index.isValid())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const QVariant value = m_query->cell(index.row(), index.column());
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(Blob)");
    return value;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_query)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_query->FieldNames().value(section);
    return section + 1;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (m_query && index.isValid() && m_query->FieldUpdatable(index.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_query || !index.isValid() || role != Qt::EditRole)
        return false;
    try {
        if (index.row() != m_query->RecNo() - 1)
            m_query->setRecNo(index.row() + 1);
        m_query->Edit();
        m_query->setFieldValue(index.column(), value);
        m_query->Post();
        return true;
    } catch (const std::exception &e) {
        try {
            m_query->Cancel();
        } catch (...) {
        }
        showErrorBox(e);
        return false;
    }
}
