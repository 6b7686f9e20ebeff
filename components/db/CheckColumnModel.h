#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QPair>
#include <QList>

// A table model shown with a check box column in front of its own columns, as a data-aware grid shows an
// unbound check column. The check values belong to this model alone: they follow the rows as rows come and
// go, and are all cleared when the source model is reset (a query reopened). Rows keep their numbers, so a
// view of this model can be tied to the source's current row.
class CheckColumnModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    static constexpr int CheckColumn = 0;

    explicit CheckColumnModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    // 1 for a checked row, 0 otherwise (also outside the rows).
    int checkValue(int row) const;
    void setCheckValue(int row, int value);
    // Every row at once, with one change notice however many rows there are.
    void setAllChecks(int value);
    // The checked rows, in row order.
    QList<int> checkedRows() const;

    // The column in this model of a column of the source.
    static int fromSourceColumn(int column) { return column + 1; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex buddy(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Column headers give what was set here for a column and role, else the source's; rows have no header
    // text (a grid marks the current row, it does not number the rows).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

signals:
    // A check box was changed in a view (not by setCheckValue or setAllChecks).
    void checkEdited(int row);

private:
    void resetChecks();

    QList<quint8> m_checks;
    QHash<QPair<int, int>, QVariant> m_headers; // by column and role
};
