// Any bytes as the backup a learner chose to restore from, through the whole restore: the ZIP layer reads
// the archive, the restore picks its database entry, writes it beside the database and checks that it is
// a database of the program. The restore refuses the file with a DatabaseArchiveError and leaves the folder
// as it was, or puts a database in place that the connection has open; never a crash, an exception of
// another kind, more than a second or 512 MB (run-fuzz.sh holds it to those).
//
// The database is a file of this target's own temporary folder, absent before every input, as after the
// learner lost it: a restore then replaces nothing, and no real database is ever near.

#include "ScratchFolder.h"

#include "components/db/TUniConnection.h"
#include "store/DatabaseArchive.h"
#include "store/udmMain.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace

// OpenSSL, which derives the cipher's key, allocates on each of the derivation's 64000 rounds; through the
// sanitizer's allocator a derivation takes a third of a second, and a restore runs up to four of them (a
// try at each page size when checking the file, and again when opening it). OpenSSL is not our code and not
// instrumented, so its memory comes from the C library's allocator, and an input costs what it costs the
// program.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder = scratchFolder();
    static const QString programFolder = [] {
        QDir(folder.path()).mkpath(QStringLiteral("program"));
        return folder.filePath(QStringLiteral("program"));
    }();
    static const QString database = programFolder + QStringLiteral("/") + DatabaseArchive::EntryName;
    static const QString archive = folder.filePath(QStringLiteral("backup.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }

    TUniConnection connection;
    useItemDatabaseCipher(connection);
    connection.setDatabase(database);
    try {
        DatabaseArchive::restore(connection, archive);
    } catch (const DatabaseArchiveError &e) {
        // Refused: said why, and nothing was left behind.
        if (e.reason().isEmpty() || !filesIn(programFolder).isEmpty() || connection.Connected())
            std::abort();
        return 0;
    }
    if (!connection.Connected() || filesIn(programFolder) != QStringList{DatabaseArchive::EntryName})
        std::abort();
    connection.Close();
    if (!QFile::remove(database))
        std::abort();
    return 0;
}
