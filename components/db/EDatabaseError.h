#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// Raised by the database layer: for a file that cannot be opened, a statement the library refuses, or a
// dataset operation that does not fit the dataset's state. The message is the one the user sees.
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

// The text a user sees for `error`: a database error's own message, any other error's description.
QString messageOf(const std::exception &error);

// Shows `error` in the program's error box, titled "错误". The bound views use it where an edit they pass
// on to the dataset fails and no caller is there to take the exception.
void showErrorBox(const std::exception &error);
