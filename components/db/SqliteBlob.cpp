#include "components/db/SqliteBlob.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>

SqliteBlob::SqliteBlob(sqlite3 *db, const char *table, const char *column)
    : m_db(db)
    , m_table(table)
    , m_column(column)
{
}

SqliteBlob::~SqliteBlob()
{
    sqlite3_blob_close(m_blob);
}

bool SqliteBlob::moveTo(qint64 rowId)
{
    // A handle that failed once is aborted for good: the next row gets a new one.
    if (m_blob && sqlite3_blob_reopen(m_blob, rowId) == SQLITE_OK)
        return true;
    sqlite3_blob_close(m_blob);
    m_blob = nullptr;
    const int rc = sqlite3_blob_open(m_db, "main", m_table, m_column, rowId, 0, &m_blob);
    if (rc == SQLITE_OK)
        return true;
    sqlite3_blob_close(m_blob);
    m_blob = nullptr;
    if (rc == SQLITE_ERROR) // no such row, or no bytes in it
        return false;
    throw SqliteStatement::failure(m_db);
}

int SqliteBlob::size() const
{
    return m_blob ? sqlite3_blob_bytes(m_blob) : 0;
}

QByteArray SqliteBlob::read(int length) const
{
    if (!m_blob)
        return QByteArray();
    QByteArray bytes(std::clamp(length, 0, size()), Qt::Uninitialized);
    if (sqlite3_blob_read(m_blob, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
        throw SqliteStatement::failure(m_db);
    return bytes;
}
