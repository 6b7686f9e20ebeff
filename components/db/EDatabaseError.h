#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// Raised by the database layer: for a file that cannot be opened, a statement the library refuses, or a
// dataset operation that does not fit the dataset's state. The message is the one the user sees.
class EDatabaseError : public std::runtime_error
{
public:
    // `extendedCode` is the cipher library's extended result code when the library failed (for example
    // SQLITE_IOERR_WRITE), 0 when the dataset layer refused the operation itself. `fileName` is the
    // database file the library failed on, where it is known.
    explicit EDatabaseError(const QString &message, int extendedCode = 0, const QString &fileName = QString())
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_extendedCode(extendedCode)
        , m_fileName(fileName)
    {
    }

    QString message() const { return m_message; }

    // The library's primary result code, so that callers can tell a file that is no database
    // (SQLITE_NOTADB) from a locked one (SQLITE_BUSY), a full disk (SQLITE_FULL) or a failing one
    // (SQLITE_IOERR); 0 when the library did not fail.
    int resultCode() const { return m_extendedCode & 0xff; }
    int extendedResultCode() const { return m_extendedCode; }
    // Whether another connection held the file (busy or locked), so that waiting could have helped.
    bool isBusy() const;
    QString fileName() const { return m_fileName; }

private:
    QString m_message;
    int m_extendedCode;
    QString m_fileName;
};

// What a user is told for a file that is not a database of the program (or is damaged at its start).
QString notOurDatabaseText();

// The text a user sees for `error`: for a file that is not a database of the program, a lock held by
// another program, a full disk, a failing disk, a damaged file, a file or folder that cannot be written
// and a file replaced under the program a text of the program's own, naming the file where the learner
// has something to do about it; for any other database error its message, for any other error its
// description.
QString messageOf(const std::exception &error);

// Shows `error` in the program's error box, titled "错误". The bound views use it where an edit they pass
// on to the dataset fails and no caller is there to take the exception.
void showErrorBox(const std::exception &error);
