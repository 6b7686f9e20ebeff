#include "texts/TextFormat.h"

#include <QStringList>

QString formatLibraryText(QStringView format, const QVariantList &arguments)
{
    QString result;
    result.reserve(format.size() + 16 * arguments.size());
    qsizetype next = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i += 2;
            continue;
        }
        // "%" [index ":"] type
        qsizetype j = i + 1;
        qsizetype index = -1;
        qsizetype digitsEnd = j;
        while (digitsEnd < format.size() && format[digitsEnd].isDigit() && digitsEnd - j < 4)
            ++digitsEnd;
        if (digitsEnd > j && digitsEnd < format.size() && format[digitsEnd] == QLatin1Char(':')) {
            index = format.mid(j, digitsEnd - j).toInt();
            j = digitsEnd + 1;
        }
        const QChar type = j < format.size() ? format[j].toLower() : QChar();
        if (type != QLatin1Char('s') && type != QLatin1Char('d')) {
            result += c; // not a placeholder: a plain percent sign
            ++i;
            continue;
        }
        const qsizetype argument = index >= 0 ? index : next;
        if (argument >= arguments.size()) {
            result += format.mid(i, j + 1 - i);
        } else {
            const QVariant &value = arguments.at(argument);
            bool isNumber = false;
            const qlonglong number = value.toLongLong(&isNumber);
            result += type == QLatin1Char('d') && isNumber ? QString::number(number) : value.toString();
            next = argument + 1;
        }
        i = j + 1;
    }
    return result;
}

QString displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString withoutAccelerator(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "(&X)" behind Chinese words goes as a whole.
        if (c == QLatin1Char('(') && i + 3 < text.size() && text[i + 1] == QLatin1Char('&')
            && text[i + 2] != QLatin1Char('&') && text[i + 3] == QLatin1Char(')')) {
            i += 3;
            continue;
        }
        if (c == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                result += c;
                ++i;
            }
            continue;
        }
        result += c;
    }
    return result;
}

QString qtFileFilter(const QString &libraryFilter)
{
    const QStringList parts = libraryFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        if (patterns.isEmpty()) {
            if (!description.isEmpty())
                filters += description;
            continue;
        }
        const QString qtPatterns = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // A description that already ends with its patterns in parentheses is taken as it is: Qt
        // reads the patterns from there.
        if (description.endsWith(QLatin1Char('(') + qtPatterns + QLatin1Char(')')))
            filters += description;
        else
            filters += (description.isEmpty() ? qtPatterns : description) + QLatin1String(" (") + qtPatterns
                + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}
