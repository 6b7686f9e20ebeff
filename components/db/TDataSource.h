#pragma once

#include <QObject>
#include <QPointer>

class DatasetModel;
class TUniQuery;

// Links a query to the views that show it: every view takes the one model of its data source, so they all
// show the same rows and the same current row.
class TDataSource : public QObject
{
    Q_OBJECT

public:
    explicit TDataSource(QObject *parent = nullptr);

    TUniQuery *DataSet() const { return m_dataSet; }
    void setDataSet(TUniQuery *dataSet);

    DatasetModel *model() const { return m_model; }

signals:
    // The current row moved or its values changed; the rows were replaced.
    void DataChange();
    // The query opened, closed, or went into or out of editing.
    void StateChange();

private:
    QPointer<TUniQuery> m_dataSet;
    DatasetModel *m_model;
};
