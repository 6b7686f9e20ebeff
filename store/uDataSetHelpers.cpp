#include "store/uDataSetHelpers.h"

#include "store/TUniQuery.h"
#include "store/uWinPublic.h"

namespace {

class ControlsHeld
{
public:
    explicit ControlsHeld(TUniQuery *query)
        : m_query(query)
    {
        m_query->DisableControls();
    }
    ~ControlsHeld() { m_query->EnableControls(); }

    ControlsHeld(const ControlsHeld &) = delete;
    ControlsHeld &operator=(const ControlsHeld &) = delete;

private:
    TUniQuery *m_query;
};

} // namespace

void ReOpenQuery(TUniQuery *query, const QString &sql)
{
    ControlsHeld held(query);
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
    const TDataSetState state = dataSet->State();
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        dataSet->Post();
}
