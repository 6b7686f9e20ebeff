#pragma once

// How the item database is encrypted: the key given to the cipher at every opening, the cipher library's
// file format and the page size. The program, the build tool that creates the shipped file and a restore
// that checks a backup take them from here; a file made with another key does not open.
// Kept free of Qt so that the build tool needs nothing but the cipher library.

#include "components/db/SqliteCipher.h"

inline constexpr char DatabaseKey[] = "qzlmrvnt4071938265510384927163058";
inline constexpr int DatabaseKeyLength = sizeof(DatabaseKey) - 1;

static_assert(DatabaseKeyLength == 33, "8 lower-case letters followed by 25 digits");

// A later cipher library reads files of this library's format only when told so; this one ignores it.
inline constexpr int DatabaseCipherCompatibility = 3;

// Pages of 4 KiB: an item row of a few hundred Chinese characters fits in one page instead of a chain of
// overflow pages, which halves the time to load a long item list. Files keyed with the library's default
// page size (1 KiB) still open: the connection tries that size when this one fails.
inline constexpr int DatabasePageSize = 4096;

// All three together, for keying a handle (KeySqlite) and making a new file (CreateSqliteDatabase): one
// way to get a file of the program's format.
inline constexpr SqliteCipher ItemDatabaseCipher{std::string_view(DatabaseKey, DatabaseKeyLength),
                                                 DatabaseCipherCompatibility, DatabasePageSize};
