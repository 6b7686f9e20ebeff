// Any bytes as the backup a learner chose to restore from, through the whole restore: the ZIP layer reads
// the archive, the restore picks its database entry, writes it beside the database, checks that it is a
// whole database of the program's schema and swaps it in. The restore refuses the file with a
// DatabaseArchiveError and leaves the folder as it was, or puts a database in place that the connection
// has open; never a crash, an exception of another kind, more than a few seconds (run-fuzz.sh gives this
// target its own limit: a valid backup derives the cipher's key up to nine times) or 512 MB.
//
// The program folder is a folder of this target's own, and no real database is ever near. Each input is
// restored twice: into the folder without a database, as after the learner lost it, so a restore replaces
// nothing; and over a database of the program, which a refusal must leave byte for byte as it was and a
// restore must keep as the safety copy. The connection opens that database only once the restore needs it,
// so that the many inputs the ZIP layer refuses cost no derivation of the key.

#include "ScratchFolder.h"

#include "components/db/TUniConnection.h"
#include "store/DatabaseArchive.h"
#include "store/udmMain.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <openssl/crypto.h>

extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);
extern "C" void __libc_free(void *);

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

void writeFile(const QString &fileName, const char *data, qint64 size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data, size) != size)
        std::abort();
}

} // namespace

// The database that a restore over one meets: the program's schema, keyed as the program keys it, made once.
static QByteArray currentDatabase(const QString &scratch)
{
    Q_INIT_RESOURCE(zorvent);
    QFile schema(QStringLiteral(":/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        std::abort();
    const QString file = scratch + QStringLiteral("/current.db");
    writeFile(file, "", 0);
    {
        TUniConnection connection;
        useItemDatabaseCipher(connection);
        connection.setRequiredTables({});
        connection.setDatabase(file);
        if (sqlite3_exec(connection.handle(), schema.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }
    const QByteArray bytes = bytesOf(file);
    QFile::remove(file);
    return bytes;
}

// OpenSSL, which derives the cipher's key, allocates on each of the derivation's 64000 rounds; through the
// sanitizer's allocator a derivation takes a third of a second, and an input runs up to nine of them (a
// try at each page size when checking the file and again when opening it, in each of its two restores, and
// the current database's opening). OpenSSL is not our code and not instrumented, so its memory comes from the C library's allocator,
// and an input costs what it costs the program.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Refused once OpenSSL has allocated: then every valid backup would run into the time limit.
    if (!CRYPTO_set_mem_functions([](std::size_t n, const char *, int) { return __libc_malloc(n); },
                                  [](void *p, std::size_t n, const char *, int) { return __libc_realloc(p, n); },
                                  [](void *p, const char *, int) { __libc_free(p); })) {
        std::fputs("OpenSSL allocated before the fuzz target started\n", stderr);
        std::abort();
    }
    return 0;
}

// One restore of the archive into the program folder, with or without the current database there.
static void restoreOnce(const QString &archive, const QString &database, const QByteArray &current)
{
    const QString folder = QFileInfo(database).path();
    const QString safetyCopy = DatabaseArchive::safetyCopyName(database);
    if (!current.isEmpty())
        writeFile(database, current.constData(), current.size());
    const QStringList before = filesIn(folder);
    TUniConnection connection;
    useItemDatabaseCipher(connection);
    connection.setDatabase(database);
    try {
        DatabaseArchive::restore(connection, archive);
    } catch (const DatabaseArchiveError &e) {
        // Refused: said why, nothing was left behind, and the current database is as it was.
        if (e.reason().isEmpty() || filesIn(folder) != before || (!current.isEmpty() && bytesOf(database) != current))
            std::abort();
        connection.Close();
        QFile::remove(database);
        return;
    }
    QStringList after{QFileInfo(database).fileName()};
    if (!current.isEmpty())
        after.append(QFileInfo(safetyCopy).fileName());
    if (!connection.Connected() || filesIn(folder) != after || (!current.isEmpty() && bytesOf(safetyCopy) != current))
        std::abort();
    connection.Close();
    if (!QFile::remove(database) || (!current.isEmpty() && !QFile::remove(safetyCopy)))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder = scratchFolder();
    static const QString programFolder = [] {
        QDir(folder.path()).mkpath(QStringLiteral("program"));
        return folder.filePath(QStringLiteral("program"));
    }();
    static const QString database = programFolder + QStringLiteral("/") + DatabaseArchive::EntryName;
    static const QString archive = folder.filePath(QStringLiteral("backup.zip"));
    static const QByteArray current = currentDatabase(folder.path());
    writeFile(archive, reinterpret_cast<const char *>(data), qint64(size));
    restoreOnce(archive, database, QByteArray());
    restoreOnce(archive, database, current);
    return 0;
}
