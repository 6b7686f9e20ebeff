#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <variant>

// A list of keys for "in (%s)": each key quoted as an SQL string literal, joined by commas without spaces.
struct SqlKeyList {
    QStringList keys;
};

// One value for an SQL template: a text (put in as a string literal), a whole number (put in as decimal
// digits) or a key list.
class SqlArg
{
public:
    SqlArg(const QString &text)
        : m_value(text)
    {
    }
    SqlArg(const char *text)
        : m_value(QString::fromUtf8(text))
    {
    }
    SqlArg(int number)
        : m_value(qint64(number))
    {
    }
    SqlArg(qint64 number)
        : m_value(number)
    {
    }
    SqlArg(const SqlKeyList &list)
        : m_value(list)
    {
    }

    const std::variant<QString, qint64, SqlKeyList> &value() const { return m_value; }

private:
    std::variant<QString, qint64, SqlKeyList> m_value;
};

// `text` as an SQL string literal: in single quotes, inner quotes doubled, NUL characters left out.
QString sqlStringLiteral(const QString &text);

// The keys quoted and joined for "in (%s)"; an empty list gives an empty text.
QString QuotedList(const QStringList &keys);

// Fills the program's SQL templates: "%s" takes a text, quoted as an SQL string literal (inner quotes
// doubled, NULs left out), or a key list; "%D" and "%d" take a whole number in decimal; "%%" is a percent sign. A text
// never goes in unquoted. A placeholder without a fitting value, or a value left over, raises
// std::invalid_argument: that is a fault of the calling code, not of the data.
QString FormatSQL(const QString &templateText, std::initializer_list<SqlArg> args);
