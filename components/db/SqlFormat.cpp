#include "components/db/SqlFormat.h"

#include <stdexcept>

QString sqlStringLiteral(const QString &text)
{
    QString quoted = text;
    // A statement's text ends at its first NUL, which would leave the literal open: a text holding one could
    // never be stored. A NUL means nothing in the program's texts, so it is left out.
    quoted.remove(QChar(0));
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString QuotedList(const QStringList &keys)
{
    QStringList quoted;
    quoted.reserve(keys.size());
    for (const QString &key : keys)
        quoted.append(sqlStringLiteral(key));
    return quoted.join(QLatin1Char(','));
}

QString FormatSQL(const QString &templateText, std::initializer_list<SqlArg> args)
{
    QString sql;
    sql.reserve(templateText.size() + 64);
    auto next = args.begin();
    for (qsizetype i = 0; i < templateText.size(); ++i) {
        const QChar c = templateText.at(i);
        if (c != QLatin1Char('%') || i + 1 >= templateText.size()) {
            sql.append(c);
            continue;
        }
        const QChar kind = templateText.at(++i);
        if (kind == QLatin1Char('%')) {
            sql.append(kind);
            continue;
        }
        if (next == args.end())
            throw std::invalid_argument("SQL template has more placeholders than values");
        const auto &value = next->value();
        ++next;
        if (kind == QLatin1Char('s')) {
            if (const auto *text = std::get_if<QString>(&value))
                sql.append(sqlStringLiteral(*text));
            else if (const auto *list = std::get_if<SqlKeyList>(&value))
                sql.append(QuotedList(list->keys));
            else
                throw std::invalid_argument("SQL template expects a text for %s");
        } else if (kind == QLatin1Char('D') || kind == QLatin1Char('d')) {
            const auto *number = std::get_if<qint64>(&value);
            if (!number)
                throw std::invalid_argument("SQL template expects a whole number for %D");
            sql.append(QString::number(*number));
        } else {
            throw std::invalid_argument("SQL template has an unknown placeholder");
        }
    }
    if (next != args.end())
        throw std::invalid_argument("SQL template has fewer placeholders than values");
    return sql;
}
