#pragma once

#include <sqlite3.h>

#include <memory>

// Owns one open database of the cipher library. Closing waits for statements that are still prepared on
// it, so a handle may go before them. Kept free of Qt so that the build tool can use it too.
struct SqliteClose {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteClose>;
