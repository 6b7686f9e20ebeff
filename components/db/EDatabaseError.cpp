#include "components/db/EDatabaseError.h"

#include "platform/Prompts.h"

#include <sqlite3.h>

QString notOurDatabaseText()
{
    return QStringLiteral("文件不是本程序的数据库，或者已经损坏。");
}

QString messageOf(const std::exception &error)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    if (!db)
        return QString::fromUtf8(error.what());
    switch (db->resultCode()) {
    case SQLITE_NOTADB:
        return notOurDatabaseText();
    case SQLITE_BUSY:
        return QStringLiteral("数据库正被占用，请稍后再试。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足，无法写入数据库。");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错。");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已经损坏。");
    default:
        return db->message();
    }
}

void showErrorBox(const std::exception &error)
{
    Prompts::instance().messageBox(QStringLiteral("错误"), messageOf(error), Prompts::Icon::Error, Prompts::Buttons::Ok);
}
