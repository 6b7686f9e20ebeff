#include "components/db/EDatabaseError.h"

#include "platform/Prompts.h"

#include <QDir>

#include <sqlite3.h>

bool EDatabaseError::isBusy() const
{
    return resultCode() == SQLITE_BUSY || resultCode() == SQLITE_LOCKED;
}

QString notOurDatabaseText()
{
    return QStringLiteral("文件不是本程序的数据库，或者已经损坏。");
}

QString messageOf(const std::exception &error)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    if (!db)
        return QString::fromUtf8(error.what());
    const QString file = QDir::toNativeSeparators(db->fileName());
    switch (db->resultCode()) {
    case SQLITE_NOTADB:
        return notOurDatabaseText();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被占用，请稍后再试。");
    case SQLITE_READONLY:
        // The file was renamed or deleted under the open connection (a restore by another program): the
        // library refuses every write, as a journal beside the new file would belong to the old one.
        if (db->extendedResultCode() == SQLITE_READONLY_DBMOVED)
            return QStringLiteral("数据库文件已被替换，请重新启动程序。");
        return file.isEmpty() ? QStringLiteral("数据库文件是只读的，无法保存修改。")
                              : QStringLiteral("数据库文件“%1”是只读的，无法保存修改。").arg(file);
    case SQLITE_CANTOPEN:
        // Most often the folder cannot be written: the journal beside the file cannot be made.
        return file.isEmpty() ? QStringLiteral("无法打开数据库文件，请检查它和它所在文件夹的读写权限。")
                              : QStringLiteral("无法打开数据库文件“%1”，请检查它和它所在文件夹的读写权限。").arg(file);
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
