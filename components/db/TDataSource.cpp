#include "components/db/TDataSource.h"

#include "components/db/DatasetModel.h"
#include "components/db/TUniQuery.h"

TDataSource::TDataSource(QObject *parent)
    : QObject(parent)
    , m_model(new DatasetModel(nullptr, this))
{
}

void TDataSource::setDataSet(TUniQuery *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    m_model->setQuery(dataSet);
    if (!dataSet)
        return;
    connect(dataSet, &TUniQuery::dataReset, this, &TDataSource::DataChange);
    connect(dataSet, &TUniQuery::currentRowChanged, this, &TDataSource::DataChange);
    connect(dataSet, &TUniQuery::rowChanged, this, [this](int row) {
        if (m_dataSet && row == m_dataSet->CurrentRow())
            emit DataChange();
    });
    connect(dataSet, &TUniQuery::stateChanged, this, &TDataSource::StateChange);
}
