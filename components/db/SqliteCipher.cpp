#include "components/db/SqliteCipher.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

void SqliteClose::operator()(sqlite3 *db) const
{
    sqlite3_close_v2(db);
}

int KeySqlite(sqlite3 *db, const SqliteCipher &cipher)
{
    if (cipher.key.empty())
        return SQLITE_OK;
    int rc = sqlite3_key(db, cipher.key.data(), int(cipher.key.size()));
    if (rc != SQLITE_OK)
        return rc;
    // The library takes the format settings as statements; they read nothing of the file yet.
    std::string format;
    if (cipher.compatibility != 0)
        format += "PRAGMA cipher_compatibility = " + std::to_string(cipher.compatibility) + ";";
    if (cipher.pageSize != 0)
        format += "PRAGMA cipher_page_size = " + std::to_string(cipher.pageSize) + ";";
    if (!format.empty())
        rc = sqlite3_exec(db, format.c_str(), nullptr, nullptr, nullptr);
    return rc;
}

int OpenKeyedSqlite(const std::string &fileName, bool create, const SqliteCipher &cipher, SqliteHandle &handle)
{
    sqlite3 *raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(fileName.c_str(), &raw, flags, nullptr);
    handle.reset(raw);
    return rc != SQLITE_OK ? rc : KeySqlite(raw, cipher);
}

SqliteHandle CreateSqliteDatabase(const std::string &fileName, const SqliteCipher &cipher, const std::string &schemaFile,
                                  std::string &error)
{
    std::ifstream in(schemaFile, std::ios::binary);
    if (!in) {
        error = schemaFile + ": cannot be read";
        return {};
    }
    std::ostringstream schema;
    schema << in.rdbuf();
    return CreateSqliteDatabaseFromSql(fileName, cipher, schema.str(), error);
}

SqliteHandle CreateSqliteDatabaseFromSql(const std::string &fileName, const SqliteCipher &cipher,
                                         const std::string &schemaSql, std::string &error)
{
    SqliteHandle handle;
    int rc = OpenKeyedSqlite(fileName, true, cipher, handle);
    if (rc == SQLITE_OK) {
        const std::string sql = "BEGIN;\n" + schemaSql + "\nCOMMIT;";
        rc = sqlite3_exec(handle.get(), sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        error = fileName + ": " + SqliteMessage(handle.get(), rc);
        handle.reset();
    }
    return handle;
}

std::string SqliteMessage(sqlite3 *db, int resultCode)
{
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
}
