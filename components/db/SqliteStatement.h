#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

class EDatabaseError;

// One prepared statement of the cipher library, finalized when the object goes. Errors are raised as
// EDatabaseError with the library's own message and result code.
class SqliteStatement
{
public:
    // Prepares the one statement of `sql`. Text after it other than blanks, ";" and comments is refused:
    // a second statement never runs by accident.
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();

    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds a value to the 1-based parameter `index`: text as UTF-8 text, whole numbers as integers,
    // floating-point numbers as reals, byte arrays as blobs, dates as "yyyy-MM-dd" text, null as NULL.
    void bind(int index, const QVariant &value);

    // One step: true while a row is there, false when the statement is done.
    bool step();
    // Makes the statement ready to run again from its start; the bound values stay until bound anew.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclType(int column) const;
    QString columnTableName(int column) const;
    QString columnOriginName(int column) const;
    // The value of the current row: NULL as a null QVariant, integers as qlonglong, reals as double,
    // text as QString, blobs as QByteArray.
    QVariant value(int column) const;

    sqlite3_stmt *handle() const { return m_stmt; }

    // The error for the last failure on `db`: the library's message, extended result code and file.
    static EDatabaseError failure(sqlite3 *db);

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};
