#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <vector>

class DatasetModel;
class QTableView;

// One column of a list over a query: its component name (the section of the layout file), caption, field
// and designed width. A column without a field shows nothing of the row; a hidden one never shows.
struct BoundColumn {
    const char *name;
    QString caption;
    const char *field; // nullptr for a column that no field fills
    int width;
    bool hidden;
};

// The columns of the item list and of the category list in their designed order.
const std::vector<BoundColumn> &ItemListColumns();
const std::vector<BoundColumn> &CategoryListColumns();

// The rows of a query under a fixed set of columns, whether or not the query is open, so that the columns'
// widths and order exist from the start. Edits of a field's cell go to the query.
class BoundColumnsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    BoundColumnsModel(DatasetModel *source, const std::vector<BoundColumn> &columns, QObject *parent = nullptr);

    const std::vector<BoundColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QModelIndex sourceIndex(const QModelIndex &index) const;

    QPointer<DatasetModel> m_source;
    const std::vector<BoundColumn> &m_columns;
};

// Shows the model's columns on `view` with their designed widths, hiding what never shows.
void SetUpBoundColumnsView(QTableView *view, BoundColumnsModel *model);
