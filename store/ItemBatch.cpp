#include "store/ItemBatch.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/Transaction.h"
#include "store/udmMain.h"

namespace {

// One statement, its own transaction: without one, a statement per row would commit row by row.
int RunInTransaction(const QString &sql)
{
    if (!dmMain)
        throw EDatabaseError(QStringLiteral("数据模块尚未创建。"));
    Transaction transaction(dmMain->conMain);
    const int changed = RunSQL(sql);
    transaction.Commit();
    return changed;
}

} // namespace

int MoveItems(const QStringList &itemIds, const QString &muLuId)
{
    if (itemIds.isEmpty())
        return 0;
    return RunInTransaction(FormatSQL(QStringLiteral("update TiMu set MuLuID=%s where TiMuID in (%s)"),
                                      {muLuId, SqlKeyList{itemIds}}));
}

int SetItemKeywords(const QStringList &itemIds, const QString &keywords)
{
    if (itemIds.isEmpty())
        return 0;
    return RunInTransaction(FormatSQL(QStringLiteral("update TiMu set Keywords=%s where TiMuID in (%s)"),
                                      {keywords, SqlKeyList{itemIds}}));
}

int DeleteItems(const QStringList &itemIds)
{
    if (itemIds.isEmpty())
        return 0;
    return RunInTransaction(FormatSQL(QStringLiteral("Delete from TiMu where TiMuID in (%s)"), {SqlKeyList{itemIds}}));
}
