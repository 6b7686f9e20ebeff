// Creates the encrypted item database from the schema file when the database file is absent. An existing
// file is never touched: it may hold the learner's items.
//
//   mkdb <schema.sql> <database file>

#include "components/db/SqliteHandle.h"
#include "store/DatabaseCipher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// Opens `path` keyed; `create` allows a new file.
bool openKeyed(const std::string &path, bool create, SqliteHandle &handle)
{
    sqlite3 *raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    handle.reset(raw);
    if (rc != SQLITE_OK)
        return fail(path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    if (sqlite3_key(raw, DatabaseKey, DatabaseKeyLength) != SQLITE_OK)
        return fail(path + ": " + sqlite3_errmsg(raw));
    char *error = nullptr;
    const std::string format = "PRAGMA cipher_compatibility = " + std::to_string(DatabaseCipherCompatibility)
        + "; PRAGMA cipher_page_size = " + std::to_string(DatabasePageSize);
    if (sqlite3_exec(raw, format.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "cipher settings refused";
        sqlite3_free(error);
        return fail(path + ": " + message);
    }
    return true;
}

bool exec(sqlite3 *db, const std::string &sql, const std::string &what)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        return fail(what + ": " + message);
    }
    return true;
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

bool build(const std::string &schema, const std::string &target)
{
    // Built under another name and put in place only when it opens with the key and has every table.
    const std::string temporary = target + ".mkdb-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const Removed cleanup{temporary};
    {
        SqliteHandle db;
        if (!openKeyed(temporary, true, db))
            return false;
        if (!exec(db.get(), "BEGIN;\n" + schema + "\nCOMMIT;", "schema"))
            return false;
    }
    {
        SqliteHandle db;
        if (!openKeyed(temporary, false, db))
            return false;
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

    std::ifstream in(schemaFile, std::ios::binary);
    if (!in) {
        fail(schemaFile + ": " + std::strerror(errno));
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return build(text.str(), target) ? 0 : 1;
}
