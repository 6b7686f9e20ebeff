/*
 * Supplies the short date format as a Qt date pattern. read takes a user-chosen pattern from a
 * file under the user's config folder; when that file is missing or blank, it falls back to the
 * user's LC_TIME date format translated by fromStrftime. write stores a pattern in the same file
 * through QSaveFile, so the old file is replaced only as a whole. Every pattern that read returns
 * is cut to MaxFormatLength characters.
 */
#include "platform/ShortDateFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

#include <clocale>
#include <langinfo.h>

namespace {

constexpr int MaxFormatLength = 11; // the platform reads the format into a 12-character buffer

QString localeDateFormat()
{
    // Follow the user's LC_TIME without disturbing the rest of the process's locale.
    locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!userLocale)
        return ShortDateFormat::fromStrftime(QString::fromLocal8Bit(nl_langinfo(D_FMT)));
    const QString format = QString::fromLocal8Bit(nl_langinfo_l(D_FMT, userLocale));
    // The text is copied into the QString before freelocale, because the string returned by
    // nl_langinfo_l may live in the locale being freed.
    freelocale(userLocale);
    return ShortDateFormat::fromStrftime(format);
}

} // namespace

namespace ShortDateFormat {

QString storeFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QLatin1String("/.config");
    // Follows the XDG rule: XDG_CONFIG_HOME when it is set and non-empty, else ~/.config.
    return config + QLatin1String("/zorvent/short-date-format");
}

QString fromStrftime(const QString &strftimeFormat)
{
    QString result;
    for (qsizetype i = 0; i < strftimeFormat.size(); ++i) {
        const QChar c = strftimeFormat.at(i);
        // A lone "%" at the end of the format is kept as literal text.
        if (c != QLatin1Char('%') || i + 1 >= strftimeFormat.size()) {
            result += c;
            continue;
        }
        QChar conversion = strftimeFormat.at(++i);
        // The glibc flags "-" and "_" drop the leading zero ("%-m" is "3", not "03"); "0" keeps it, and the
        // E/O modifiers change the digits, not the pattern.
        bool unpadded = false;
        // Flags and modifiers are skipped until a conversion letter, and the last padding flag
        // wins: "%-0m" gives "MM", "%0-m" gives "M". A format ending inside the flags keeps the
        // last flag as its conversion.
        while ((conversion == QLatin1Char('-') || conversion == QLatin1Char('_') || conversion == QLatin1Char('0')
                || conversion == QLatin1Char('E') || conversion == QLatin1Char('O'))
               && i + 1 < strftimeFormat.size()) {
            if (conversion == QLatin1Char('-') || conversion == QLatin1Char('_'))
                unpadded = true;
            else if (conversion == QLatin1Char('0'))
                unpadded = false;
            conversion = strftimeFormat.at(++i);
        }
        switch (conversion.unicode()) {
        case 'd': result += unpadded ? QLatin1String("d") : QLatin1String("dd"); break;
        // %e pads with a space, which a Qt pattern cannot express, so it becomes the unpadded "d".
        case 'e': result += QLatin1String("d"); break;
        case 'm': result += unpadded ? QLatin1String("M") : QLatin1String("MM"); break;
        case 'y': result += QLatin1String("yy"); break;
        case 'Y': result += QLatin1String("yyyy"); break;
        case 'b':
        case 'h': result += QLatin1String("MMM"); break;
        case 'B': result += QLatin1String("MMMM"); break;
        case 'a': result += QLatin1String("ddd"); break;
        case 'A': result += QLatin1String("dddd"); break;
        // The composite conversions expand to their fixed field order.
        case 'D': result += QLatin1String("MM/dd/yy"); break;
        case 'F': result += QLatin1String("yyyy-MM-dd"); break;
        case '%': result += QLatin1Char('%'); break;
        default: break; // no pattern letter for it: dropped, as the platform would not show it either
        }
    }
    return result;
}

QString read()
{
    QFile file(storeFile());
    QString format;
    if (file.open(QIODevice::ReadOnly))
        format = QString::fromUtf8(file.readAll()).trimmed();
    if (format.isEmpty())
        format = localeDateFormat();
    // The limit applies whether the pattern came from the file or the locale; "yyyy-MM-dd", from
    // %F, is 10 characters and fits.
    return format.left(MaxFormatLength);
}

bool write(const QString &format)
{
    const QString fileName = storeFile();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(format.toUtf8());
    file.write("\n");
    // The previous file stays in place unless commit succeeds; a failed write makes commit fail,
    // which is why the write results are not checked one by one.
    return file.commit();
}

} // namespace ShortDateFormat
