#pragma once

#include <QString>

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
