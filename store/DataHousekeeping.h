#pragma once

#include <QString>

// The housekeeping commands of the main window on the data module's database: backup, restore and
// compaction, each with the progress window while it runs and its message when it ends. Each returns
// whether the work was done; a failure has been said, and the database is as it was.
namespace DataHousekeeping {

// "备份完成!", or "备份失败：…". The item list keeps its rows and its current item.
bool BackupTo(const QString &archive);

// "还原完成!" only when the database was replaced, or "还原失败：…" with the reason. After a restore every
// query that was open runs its statement again (the item list in any case), the category, catalogue node,
// plan and item that were current become current again where they still exist, and the data module says
// DatabaseReplaced.
bool RestoreFrom(const QString &archive);

// "优化完毕！", or "优化错误！" with the library's reason on the next line.
bool Compact();

} // namespace DataHousekeeping
