#include "store/QueryHelpers.h"

#include "components/db/TUniQuery.h"
#include "store/uWinPublic.h"

QueryControlsHeld::QueryControlsHeld(TUniQuery *query)
    : m_query(query)
{
    m_query->DisableControls();
}

QueryControlsHeld::~QueryControlsHeld()
{
    m_query->EnableControls();
}

void ReOpenQuery(TUniQuery *query, const QString &sql)
{
    // A change typed into the rows is written before they go; when it cannot be, the rows stay.
    PostDataSet(query);
    QueryControlsHeld held(query);
    query->Close();
    query->setSQL(sql);
    query->Open();
}

void DeleteCurRecord(TUniQuery *query)
{
    if (!query->Active() || query->RecordCount() < 1)
        return;
    if (AskYesNo(QStringLiteral("是否确认要删除当前记录?")) == 6)
        query->Delete();
}

void PostDataSet(TUniQuery *dataSet)
{
    const DataSetState state = dataSet->State();
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        dataSet->Post();
}

void WriteRow(TUniQuery *query, RowWrite how, std::initializer_list<std::pair<QString, QVariant>> values)
{
    if (how == RowWrite::Append)
        query->Append();
    else
        query->Edit();
    try {
        for (const auto &[field, value] : values)
            query->FieldByName(field).setValue(value);
        query->Post();
    } catch (...) {
        query->Cancel();
        throw;
    }
}
