#pragma once

#include <QByteArray>

struct sqlite3;
struct sqlite3_blob;

// Reads the values of one column of a table row by row, straight into memory of their own: one handle of
// the library moved from row to row, no statement to prepare and no copy of the bytes on the way. Errors
// are raised as EDatabaseError with the library's message and result code.
class SqliteBlob
{
public:
    SqliteBlob(sqlite3 *db, const char *table, const char *column);
    ~SqliteBlob();

    SqliteBlob(const SqliteBlob &) = delete;
    SqliteBlob &operator=(const SqliteBlob &) = delete;

    // Moves to the row with `rowId`. False when the table has no such row or its value is neither a blob
    // nor a text; the reader then stands on no row.
    bool moveTo(qint64 rowId);

    // The current row's value: its length in bytes, and its first `length` bytes (as many as there are).
    int size() const;
    QByteArray read(int length) const;
    QByteArray readAll() const { return read(size()); }

private:
    sqlite3 *m_db;
    const char *m_table;
    const char *m_column;
    sqlite3_blob *m_blob = nullptr;
};
