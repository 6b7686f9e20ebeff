#pragma once

#include <memory>

struct sqlite3;

// Owns one open database of the cipher library. Closing waits for statements that are still prepared on
// it, so a handle may go before them. Kept free of Qt, and of the library's header, so that the build tool
// can use it too and the folders above this one never see the library.
struct SqliteClose {
    void operator()(sqlite3 *db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteClose>;
