// Creates the encrypted item database from the schema file when the database file is absent. An existing
// file is never touched: it may hold the learner's items.
//
//   mkdb <schema.sql> <database file>

#include "components/db/SqliteCipher.h"
#include "store/DatabaseCipher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

namespace {

bool fail(const std::string &what)
{
    std::fprintf(stderr, "mkdb: %s\n", what.c_str());
    return false;
}

bool exists(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

int countTables(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    const char *sql = "select count(*) from sqlite_master where type = 'table' and name in "
                      "('FenLei','JieGou','TiMu','TuPian','JiHua')";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    int count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// Removes the half-made file whatever happens.
struct Removed {
    std::string path;
    ~Removed() { ::unlink(path.c_str()); }
};

bool build(const std::string &schemaFile, const std::string &target)
{
    // Built under another name and put in place only when it opens with the key and has every table.
    const std::string temporary = target + ".mkdb-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const Removed cleanup{temporary};
    {
        std::string error;
        if (!CreateSqliteDatabase(temporary, ItemDatabaseCipher, schemaFile, error))
            return fail(error);
    }
    {
        SqliteHandle db;
        const int rc = OpenKeyedSqlite(temporary, false, ItemDatabaseCipher, db);
        if (rc != SQLITE_OK)
            return fail(temporary + ": " + SqliteMessage(db.get(), rc));
        const int tables = countTables(db.get());
        if (tables != 5)
            return fail(temporary + ": the new file does not hold the five tables");
    }
    // link() refuses an existing target, so a file that appeared meanwhile is not replaced either.
    const bool placed = ::link(temporary.c_str(), target.c_str()) == 0;
    const int linkError = errno;
    if (!placed && linkError != EEXIST)
        return fail(target + ": " + std::strerror(linkError));
    if (placed)
        std::printf("mkdb: created %s\n", target.c_str());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdb <schema.sql> <database file>\n");
        return 2;
    }
    const std::string schemaFile = argv[1];
    const std::string target = argv[2];
    if (exists(target))
        return 0;
    return build(schemaFile, target) ? 0 : 1;
}
