#include "app/BoundColumns.h"

#include "components/db/DatasetModel.h"
#include "components/db/TUniQuery.h"

#include <QHeaderView>
#include <QTableView>

const std::vector<BoundColumn> &ItemListColumns()
{
    static const std::vector<BoundColumn> columns = {
        {"bandViewTiMuListTiMuID", QString(), "TiMuID", 64, true},
        {"bandViewTiMuListMuLuID", QString(), "MuLuID", 64, true},
        {"grdColXH", QStringLiteral("*"), nullptr, 20, false},
        {"grdColPreview", QStringLiteral("预览"), nullptr, 42, false},
        {"grdColSel", QStringLiteral("选取"), nullptr, 40, false},
        {"bandViewTiMuListlevel_TiMu", QStringLiteral("层级"), "Level_TiMu", 39, false},
        {"bandViewTiMuListRiQi", QStringLiteral("日期"), "RiQi", 48, false},
        {"bandViewTiMuListTopic", QStringLiteral("标题"), "Topic", 159, false},
        {"bandViewTiMuListKeywords", QStringLiteral("关键字"), "Keywords", 117, false},
        {"bandViewTiMuListBeiZhu", QString(), "BeiZhu", 64, true},
        {"grdColOperate", QStringLiteral("操作"), nullptr, 71, false},
    };
    return columns;
}

const std::vector<BoundColumn> &CategoryListColumns()
{
    static const std::vector<BoundColumn> columns = {
        {"tbViewFenLeiFenLeiID", QString(), "FenLeiID", 64, true},
        {"grdColNav_Sel", QStringLiteral("#"), nullptr, 20, false},
        {"tbViewFenLeiMingCheng", QStringLiteral("分类名称"), "MingCheng", 159, false},
    };
    return columns;
}

BoundColumnsModel::BoundColumnsModel(DatasetModel *source, const std::vector<BoundColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_columns(columns)
{
    // The source's columns come and go with the query; ours stay, so every change is a new set of rows.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &BoundColumnsModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, &BoundColumnsModel::endResetModel);
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, &BoundColumnsModel::endInsertRows);
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, &BoundColumnsModel::endRemoveRows);
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
    });
}

int BoundColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int BoundColumnsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex BoundColumnsModel::sourceIndex(const QModelIndex &index) const
{
    if (!m_source || !index.isValid())
        return {};
    const char *field = m_columns[size_t(index.column())].field;
    if (!field)
        return {};
    const int column = m_source->fieldColumn(QString::fromLatin1(field));
    return column < 0 ? QModelIndex() : m_source->index(index.row(), column);
}

QVariant BoundColumnsModel::data(const QModelIndex &index, int role) const
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() ? m_source->data(source, role) : QVariant();
}

bool BoundColumnsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() && m_source->setData(source, value, role);
}

QVariant BoundColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_columns[size_t(section)].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags BoundColumnsModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() ? m_source->flags(source) : QAbstractTableModel::flags(index);
}

void SetUpBoundColumnsView(QTableView *view, BoundColumnsModel *model)
{
    view->setModel(model);
    QHeaderView *header = view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(16);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    const auto &columns = model->columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        header->resizeSection(i, columns[size_t(i)].width);
        header->setSectionHidden(i, columns[size_t(i)].hidden);
    }
}
