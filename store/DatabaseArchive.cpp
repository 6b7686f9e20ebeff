#include "store/DatabaseArchive.h"

#include "platform/ZipArchive.h"
#include "components/db/EDatabaseError.h"
#include "components/db/SqliteCipher.h"
#include "components/db/SqliteHandle.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TUniConnection.h"
#include "store/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// The schema travels inside the program; a static library's resources register only when asked.
static void registerResources()
{
    Q_INIT_RESOURCE(zorvent);
}

namespace {

using Kind = DatabaseArchiveError::Kind;

DatabaseArchiveError fromZip(const ZipError &e)
{
    switch (e.kind()) {
    case ZipError::Kind::NotAnArchive:
        return DatabaseArchiveError(Kind::Damaged, QStringLiteral("所选文件不是ZIP压缩文件"));
    case ZipError::Kind::Damaged:
        return DatabaseArchiveError(Kind::Damaged, e.message());
    case ZipError::Kind::NoSpace:
        return DatabaseArchiveError(Kind::NoSpace, e.message());
    default:
        return DatabaseArchiveError(Kind::Io, e.message());
    }
}

DatabaseArchiveError fromSystem(int code, const QString &what)
{
    if (code == ENOSPC || code == EDQUOT)
        return DatabaseArchiveError(Kind::NoSpace, QStringLiteral("磁盘空间不足"));
    return DatabaseArchiveError(Kind::Io, what + QString::fromLocal8Bit(std::strerror(code)));
}

DatabaseArchiveError fromFile(const QFileDevice &file, const QString &what)
{
    if (file.error() == QFileDevice::ResourceError)
        return DatabaseArchiveError(Kind::NoSpace, QStringLiteral("磁盘空间不足"));
    return DatabaseArchiveError(Kind::Io, what + file.errorString());
}

QByteArray nativeName(const QString &fileName)
{
    return QFile::encodeName(fileName);
}

// Renames and links reach the disk only when their folder is written out too.
void syncFolder(const QString &folder)
{
    const int fd = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A statement as the library keeps it, without comments and the blanks between words and signs, in
// lower case outside quotes: two files made from one schema compare equal however its text was laid out.
QString normalizedSql(const QString &sql)
{
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    QString out;
    bool blank = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end;
            blank = true;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
            blank = true;
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty() && isWord(out.back()) && isWord(c))
            out += u' ';
        blank = false;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const qsizetype close = sql.indexOf(c == u'[' ? u']' : c, i + 1);
            const qsizetype stop = close < 0 ? sql.size() : close + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        out += c.toLower();
    }
    return out;
}

// Every table, index, trigger and view of the file with the statement that made it, in one order.
QStringList schemaOf(sqlite3 *db)
{
    QStringList schema;
    SqliteStatement rows(db, QStringLiteral("select type, name, tbl_name, sql from sqlite_master where sql is not null"));
    while (rows.step()) {
        schema.append(QStringList{rows.value(0).toString(), rows.value(1).toString().toLower(),
                                  rows.value(2).toString().toLower(), normalizedSql(rows.value(3).toString())}
                          .join(u'\n'));
    }
    schema.sort();
    return schema;
}

// The schema that the build tool gives the program's database, read from the same file.
const QStringList &ourSchema()
{
    static const QStringList schema = [] {
        registerResources();
        QFile file(QStringLiteral(":/schema.sql"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::logic_error("the program carries no schema");
        std::string error;
        const SqliteHandle db = CreateSqliteDatabaseFromSql(":memory:", SqliteCipher{}, file.readAll().toStdString(), error);
        if (!db)
            throw std::logic_error("the program's schema does not run: " + error);
        return schemaOf(db.get());
    }();
    return schema;
}

// The restored file must be a database of this program: it opens with the key, every page of it reads,
// and it has the program's tables, columns, indexes and references and nothing else. A trigger of its own
// would run on the learner's next save, and a column missing or renamed would fail every save after.
void verify(const QString &fileName, const TUniConnection &model)
{
    TUniConnection check;
    try {
        check.useCipherOf(model);
        check.setDatabase(fileName);
        check.Open();
    } catch (const EDatabaseError &) {
        throw DatabaseArchiveError(Kind::NotOurDatabase, QStringLiteral("备份文件中的数据库不是本程序的数据库，或者密钥不符"));
    }
    bool sound = false;
    try {
        SqliteStatement quick(check.handle(), QStringLiteral("PRAGMA quick_check"));
        sound = quick.step() && quick.value(0).toString() == QLatin1String("ok") && !quick.step()
            && schemaOf(check.handle()) == ourSchema();
    } catch (const EDatabaseError &) {
    }
    if (!sound)
        throw DatabaseArchiveError(Kind::NotOurDatabase, QStringLiteral("备份文件中的数据库不是本程序的数据库，或者已经损坏"));
}

DatabaseArchiveError inUse()
{
    return DatabaseArchiveError(Kind::InUse, QStringLiteral("数据库正被其他程序使用"));
}

// Holds the current database file for the connection alone while it is swapped. Another connection that
// reads or writes it, or a journal or log beside it that the lock did not clear, would otherwise be taken
// for the new file's own on its next opening and rolled into it. A current file that does not open (lost,
// damaged, foreign) has nothing to keep others from: the restore is how the learner replaces it.
class SwapLock
{
public:
    SwapLock(TUniConnection &connection, const QString &database)
    {
        if (connection.InTransaction())
            throw DatabaseArchiveError(Kind::InUse, QStringLiteral("数据库正在保存修改，请稍后再试"));
        if (QFileInfo::exists(database)) {
            try {
                // Acquiring the lock also rolls back a journal that a stopped process left: into the file it
                // belongs to.
                connection.ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
                m_connection = &connection;
            } catch (const EDatabaseError &e) {
                if (e.isBusy())
                    throw inUse();
            }
        }
        for (const QString &companion : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
            if (QFileInfo::exists(database + companion)) {
                release();
                throw inUse();
            }
        }
    }
    ~SwapLock() { release(); }
    SwapLock(const SwapLock &) = delete;
    SwapLock &operator=(const SwapLock &) = delete;

    void release()
    {
        if (!m_connection)
            return;
        try {
            m_connection->Rollback();
        } catch (...) {
        }
        m_connection = nullptr;
    }

private:
    TUniConnection *m_connection = nullptr;
};

// Makes `copy` a second name of `file`, or, where the file system has no such names, a copy of it. Without
// a current file there is nothing to keep, and the copy of an earlier restore stays: it may be all that is
// left of the old database. The new copy is made under a name of its own and renamed over the earlier one,
// so a copy that cannot be made (a full disk) leaves the earlier one as it was.
void keepSafetyCopy(const QString &file, const QString &copy)
{
    if (!QFileInfo::exists(file))
        return;
    const QString fresh = file + QStringLiteral(".restoring-copy");
    QFile::remove(fresh);
    if (::link(nativeName(file).constData(), nativeName(fresh).constData()) != 0) {
        QFile source(file);
        if (!source.copy(fresh)) {
            QFile::remove(fresh);
            throw fromFile(source, QStringLiteral("无法保留当前数据库的副本："));
        }
    }
    if (::rename(nativeName(fresh).constData(), nativeName(copy).constData()) != 0) {
        const int error = errno;
        QFile::remove(fresh);
        throw fromSystem(error, QStringLiteral("无法保留当前数据库的副本："));
    }
    // Where the earlier copy already was this very file (a restore stopped right after keeping it), the
    // rename leaves both names in place.
    QFile::remove(fresh);
}

} // namespace

DatabaseArchiveError::DatabaseArchiveError(Kind kind, const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_kind(kind)
    , m_reason(reason)
{
}

namespace DatabaseArchive {

QString safetyCopyName(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".before-restore");
}

void removeLeftovers(const QString &databaseFile)
{
    const QFileInfo db(databaseFile);
    RemoveLeftovers(db.absolutePath(),
                    QRegularExpression(QRegularExpression::escape(db.fileName())
                                       + QStringLiteral("\\.restoring-([A-Za-z0-9]{6}|copy)")));
}

void backup(TUniConnection &connection, const QString &archive, const Progress &progress)
{
    const QString database = connection.Database();
    const QFileInfo target(archive);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        throw DatabaseArchiveError(Kind::Io, QStringLiteral("备份文件不能覆盖正在使用的数据库"));
    if (connection.InTransaction())
        throw DatabaseArchiveError(Kind::Io, QStringLiteral("数据库正在保存修改，请稍后再试"));
    // The ZIP writer's temporary files: the archive's name and six letters or digits, a backup as far as it
    // was written.
    RemoveLeftovers(target.absolutePath(), QRegularExpression(QStringLiteral(".+\\.zip\\.[A-Za-z0-9]{6}")),
                    [](QFile &file) { return IsUnfinishedZip(file, EntryName.toUtf8()); });

    // A read transaction keeps every writer out while the file is read, so the copy is whole and
    // consistent and the connection, with the rows its queries hold, stays open.
    try {
        connection.ExecSQL(QStringLiteral("BEGIN"));
        SqliteStatement(connection.handle(), QStringLiteral("select count(*) from sqlite_master")).step();
    } catch (const EDatabaseError &e) {
        connection.Rollback();
        throw DatabaseArchiveError(Kind::Io, messageOf(e));
    }
    struct EndRead {
        TUniConnection &connection;
        ~EndRead()
        {
            try {
                connection.Rollback();
            } catch (...) {
            }
        }
    } endRead{connection};

    try {
        ZipWriter zip(archive);
        // Deflate as any ZIP reader expects; the file is encrypted and gains nothing from a slower level.
        zip.setDeflateLevel(1);
        zip.addFile(EntryName, database, ZipWriter::Compression::Deflated);
        if (progress)
            zip.setProgress(progress);
        zip.commit();
    } catch (const ZipError &e) {
        throw fromZip(e);
    }
}

void restore(TUniConnection &connection, const QString &archive, const Progress &progress,
             const std::function<void(RestoreStep)> &stepDone)
{
    const auto done = [&](RestoreStep step) {
        if (stepDone)
            stepDone(step);
    };
    const QString database = QFileInfo(connection.Database()).absoluteFilePath();
    const QString folder = QFileInfo(database).absolutePath();
    removeLeftovers(database);

    // 1. Only the database entry, into a temporary file beside the database.
    QTemporaryFile temporary(database + QStringLiteral(".restoring-XXXXXX"));
    try {
        const ZipReader zip(archive);
        const QList<int> found = zip.indexesOf(EntryName);
        if (found.isEmpty())
            throw DatabaseArchiveError(Kind::NoEntry, QStringLiteral("备份文件中没有数据库文件“%1”").arg(EntryName));
        if (found.size() > 1)
            throw DatabaseArchiveError(Kind::Damaged, QStringLiteral("备份文件中有多个数据库文件“%1”").arg(EntryName));
        // The backup of an encrypted database is about as large as the database: cipher text does not
        // deflate. An entry that says it is far larger is a damaged or crafted archive, and is refused before
        // it fills the disk.
        const qint64 size = zip.entry(found.first()).size;
        if (size < 0 || size > 2 * QFileInfo(archive).size() + (1 << 20))
            throw DatabaseArchiveError(Kind::Damaged, QStringLiteral("备份文件已损坏，或者不是本程序的备份"));
        if (size > QStorageInfo(folder).bytesAvailable())
            throw DatabaseArchiveError(Kind::NoSpace, QStringLiteral("磁盘空间不足"));
        if (!temporary.open())
            throw fromFile(temporary, QStringLiteral("无法在程序文件夹中建立临时文件："));
        zip.copyTo(found.first(), temporary, [&](qint64 bytes, qint64 total) {
            if (progress && total > 0)
                progress(0.9 * double(bytes) / double(total));
        });
    } catch (const ZipError &e) {
        throw fromZip(e);
    }
    if (!temporary.flush())
        throw fromFile(temporary, QStringLiteral("无法写入程序文件夹："));
    if (::fsync(temporary.handle()) != 0)
        throw fromSystem(errno, QStringLiteral("无法写入程序文件夹："));
    // The restored file keeps the rights of the one it replaces; in place of none it stays its owner's.
    if (QFileInfo::exists(database))
        temporary.setPermissions(QFileInfo(database).permissions());
    temporary.close();
    done(RestoreStep::Extracted);

    // 2. It must be a database of this program.
    verify(temporary.fileName(), connection);
    done(RestoreStep::Verified);
    if (progress)
        progress(0.95);

    // 3. and 4. With the current file held, it stays as the safety copy and the checked one takes its name
    // in one step, so that at every moment one whole database bears the name.
    SwapLock lock(connection, database);
    keepSafetyCopy(database, safetyCopyName(database));
    done(RestoreStep::SafetyCopied);
    if (::rename(nativeName(temporary.fileName()).constData(), nativeName(database).constData()) != 0)
        throw fromSystem(errno, QStringLiteral("无法替换数据库文件："));
    temporary.setAutoRemove(false);
    syncFolder(folder);
    lock.release();
    connection.Close();
    done(RestoreStep::Replaced);

    try {
        connection.Open();
    } catch (const EDatabaseError &e) {
        throw DatabaseArchiveError(Kind::Io, messageOf(e));
    }
    done(RestoreStep::Reopened);
    if (progress)
        progress(1.0);
}

void compact(TUniConnection &connection, const std::function<void()> &keepPainting)
{
    // On a connection of its own, so that what runs while the window repaints never meets the library in
    // the middle of the rebuild on the program's connection.
    TUniConnection vacuum;
    vacuum.useCipherOf(connection);
    vacuum.setDatabase(connection.Database());
    vacuum.Open();
    if (!keepPainting) {
        vacuum.ExecSQL(QStringLiteral("VACUUM;"));
        return;
    }
    // The rebuild runs on a thread of its own while this one keeps the windows painted: a database of a few
    // hundred large pictures takes seconds with hardly a step of the library's own to call back from.
    std::exception_ptr failure;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            vacuum.ExecSQL(QStringLiteral("VACUUM;"));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    do {
        try {
            keepPainting();
        } catch (...) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    } while (!done);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace DatabaseArchive
