#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class QAbstractItemView;
class TUniQuery;

// The rows of a query as a Qt table model: one column per field, headed by the field name. Views bound
// with bindView() follow the query's current row and move it when the user moves theirs, so every view
// of one query shows the same current row.
//
// An edit in a view is written through the query's edit and post; with auto-post off it stays pending
// until the current row moves or the caller posts, as a data-aware grid does.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DatasetModel(TUniQuery *query, QObject *parent = nullptr);

    TUniQuery *query() const { return m_query; }
    void setQuery(TUniQuery *query);

    // Column of a field, found without regard to case; -1 when there is none.
    int fieldColumn(const QString &fieldName) const;

    // Ties the view's current row to the query's. The view shows this model, or a proxy of it that keeps
    // its rows in their places (set it on the view first); a view showing neither is given this model.
    void bindView(QAbstractItemView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Reports a refused edit with ShowError and gives false; the row keeps its stored values.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool isShownBy(const QAbstractItemView *view) const;
    void connectQuery();
    void onAboutToReset();
    void onReset();
    void onCurrentRowChanged(int row);
    void onViewCurrentChanged(QAbstractItemView *view, const QModelIndex &current);
    void syncView(QAbstractItemView *view);

    QPointer<TUniQuery> m_query;
    QList<QPointer<QAbstractItemView>> m_views;
    // The shape the views were last told of: while the query holds its views still, its rows change
    // without a word to them, and a model must not report rows it never announced.
    void takeShape();
    int m_rowCount = 0;
    int m_columnCount = 0;
    bool m_resetting = false;
    bool m_syncing = false;
    int m_rowsChanging = 0;
};
