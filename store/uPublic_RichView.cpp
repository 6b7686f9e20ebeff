#include "store/uPublic_RichView.h"

#include <QTextEdit>

QStringList TRichViewPublic::FontFamilies(const QString &fontName)
{
    if (fontName == QStringLiteral("黑体"))
        return {fontName, QStringLiteral("Noto Sans CJK SC")};
    if (fontName == QStringLiteral("宋体"))
        return {fontName, QStringLiteral("Noto Serif CJK SC")};
    return {fontName};
}

void TRichViewPublic::Init(QTextEdit *iRVE)
{
    rve = iRVE;
}

QTextCharFormat TRichViewPublic::CharFormat() const
{
    QTextCharFormat format;
    if (!FFontName.isEmpty())
        format.setFontFamilies(FontFamilies(FFontName));
    if (FFontSize > 0)
        format.setFontPointSize(FFontSize);
    format.setForeground(FTextColor);
    return format;
}

void TRichViewPublic::ApplyFont(const QString &iName, int iSize, const QColor &iColor)
{
    FFontName = iName;
    FFontSize = iSize;
    FTextColor = iColor;
    if (!rve)
        return;
    // Without a selection this is the format of the next insertion at the caret; a selection takes it too.
    rve->mergeCurrentCharFormat(CharFormat());
}
