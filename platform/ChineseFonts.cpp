/*
 * Maps the Windows names for the Song and Hei faces, plus SimSun, 新宋体 and SimHei, onto installed
 * Linux CJK faces, listed as fallbacks in order.
 */
#include "platform/ChineseFonts.h"

#include <QFont>
#include <QStringList>

namespace ChineseFonts {

void installSubstitutes()
{
    const QStringList song = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList hei = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
    for (const QString &name : {SongTi, QStringLiteral("SimSun"), QStringLiteral("新宋体")})
        QFont::insertSubstitutions(name, song);
    for (const QString &name : {HeiTi, QStringLiteral("SimHei")})
        QFont::insertSubstitutions(name, hei);
}

} // namespace ChineseFonts
