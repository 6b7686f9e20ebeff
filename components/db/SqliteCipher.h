#pragma once

#include "components/db/SqliteHandle.h"

#include <string>
#include <string_view>

// How a file of the cipher library is encrypted: its key, and the library's format settings that must be
// given before the file's first statement. An empty key leaves the file plain. Kept free of Qt so that the
// build tool and the writers of test data need nothing but the library.
struct SqliteCipher {
    std::string_view key;
    int compatibility = 0; // the library's compatibility level; 0 for the library's own
    int pageSize = 0;      // bytes; 0 for the library's own
};

// Keys an open handle before its first statement. The library's result code; on failure the handle's
// message says why.
int KeySqlite(sqlite3 *db, const SqliteCipher &cipher);

// Opens `fileName` (creating it when `create` is set) and keys it. The library's result code; `handle`
// holds the connection whenever the library made one, so that its message can be read after a failure.
// The key is proven only by the first statement that reads the file.
int OpenKeyedSqlite(const std::string &fileName, bool create, const SqliteCipher &cipher, SqliteHandle &handle);

// Makes a new database file keyed with `cipher` from the SQL text of `schemaFile`, run in one transaction.
// The connection to it on success; an empty handle and `error` filled in on failure, when the caller
// removes whatever was left of the file.
SqliteHandle CreateSqliteDatabase(const std::string &fileName, const SqliteCipher &cipher, const std::string &schemaFile,
                                  std::string &error);

// The same from the SQL text itself, for a schema that is not a file (a resource of the program); with
// ":memory:" as `fileName` and no key, a scratch database that holds the schema and nothing else.
SqliteHandle CreateSqliteDatabaseFromSql(const std::string &fileName, const SqliteCipher &cipher,
                                         const std::string &schemaSql, std::string &error);

// The message for a result code of the library: the handle's own when there is one, else the code's.
std::string SqliteMessage(sqlite3 *db, int resultCode);
