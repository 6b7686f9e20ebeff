#include "store/DataHousekeeping.h"

#include "store/DatabaseArchive.h"
#include "components/db/EDatabaseError.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "store/uPublic_Progress.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QVariant>

#include <exception>

namespace {

QString reasonOf(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const DatabaseArchiveError *>(&e))
        return a->reason();
    return messageOf(e);
}

// What was current in one of the data module's queries, to be found again by key.
struct Current {
    TUniQuery *query;
    QString keyField;
    bool active = false;
    QVariant key;
};

QList<Current> currentRows()
{
    QList<Current> kept = {
        {dmMain->qryFenLei, QStringLiteral("FenLeiID"), false, {}},
        {dmMain->qryJieGou, QStringLiteral("MuLuID"), false, {}},
        {dmMain->qryJiHua, QStringLiteral("JiHuaID"), false, {}},
        {dmMain->qryModule, QStringLiteral("TiMuID"), false, {}},
    };
    for (Current &c : kept) {
        c.active = c.query->Active();
        if (c.active && !c.query->IsEmpty() && c.query->FieldIndex(c.keyField) >= 0)
            c.key = c.query->FieldByName(c.keyField).AsString();
    }
    return kept;
}

// Categories first: the catalogue and the item list are read for what they select.
void reload(const QList<Current> &kept, bool replaced)
{
    for (const Current &c : kept) {
        // The item list opens in any case, as it did after every restore; the categories and the plans,
        // which the main window keeps open, also when the database they were to be read from was damaged.
        const bool keptOpen = c.query == dmMain->qryFenLei || c.query == dmMain->qryJiHua;
        if (!c.active && c.query != dmMain->qryModule && !(replaced && keptOpen))
            continue;
        RunGuarded([&c] {
            c.query->Close();
            c.query->Open();
            if (!c.key.isNull())
                c.query->Locate(c.keyField, c.key);
        });
    }
}

} // namespace

namespace DataHousekeeping {

bool BackupTo(const QString &archive)
{
    if (!dmMain)
        return false;
    try {
        {
            ProgressShown shown(QStringLiteral("正在备份数据……"), false);
            DatabaseArchive::backup(*dmMain->conMain, archive, [&shown](double share) { shown.advance(share); });
        }
        ShowInfo(QStringLiteral("备份完成!"));
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("备份失败：%1").arg(reasonOf(e)));
        return false;
    }
}

bool RestoreFrom(const QString &archive)
{
    if (!dmMain)
        return false;
    const QList<Current> kept = currentRows();
    bool replaced = false;
    QString failure;
    {
        ProgressShown shown(QStringLiteral("正在还原数据……"), false);
        try {
            DatabaseArchive::restore(*dmMain->conMain, archive, [&shown](double share) { shown.advance(share); },
                                     [&replaced](DatabaseArchive::RestoreStep step) {
                                         if (step == DatabaseArchive::RestoreStep::Replaced)
                                             replaced = true;
                                     });
        } catch (const std::exception &e) {
            failure = reasonOf(e);
        }
        // Closing the connection closed the queries too: they come back whatever happened.
        reload(kept, replaced);
    }
    if (replaced)
        emit dmMain->DatabaseReplaced();
    if (!failure.isEmpty()) {
        ShowError(replaced ? QStringLiteral("还原失败：%1").arg(failure)
                           : QStringLiteral("还原失败：%1。\r当前的数据库没有改动。").arg(failure));
        return false;
    }
    ShowInfo(QStringLiteral("还原完成!"));
    return true;
}

bool Compact()
{
    if (!dmMain)
        return false;
    try {
        {
            ProgressShown shown(QStringLiteral("正在优化数据库……"), true);
            DatabaseArchive::compact(*dmMain->conMain, [&shown] { shown.keepPainting(); });
        }
        ShowInfo(QStringLiteral("优化完毕！"));
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("优化错误！\r%1").arg(reasonOf(e)));
        return false;
    }
}

} // namespace DataHousekeeping
