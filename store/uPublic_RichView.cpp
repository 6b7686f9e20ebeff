#include "store/uPublic_RichView.h"

#include "components/widgets/TRichViewEdit.h"
#include "platform/ChineseFonts.h"

#include <QTextEdit>

TRichViewPublic::TRichViewPublic()
{
    // Faces that fall back past the names below (other CJK weights, symbols) resolve through the same table.
    ChineseFonts::installSubstitutes();
}

QStringList TRichViewPublic::FontFamilies(const QString &fontName)
{
    if (fontName == ChineseFonts::HeiTi)
        return {fontName, QStringLiteral("Noto Sans CJK SC")};
    if (fontName == ChineseFonts::SongTi)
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
    // The program's own view keeps its text style apart from the caret's, which a picture just inserted
    // would otherwise hand on to the next text.
    if (auto *view = qobject_cast<TRichViewEdit *>(rve.data()))
        view->ApplyTextStyle(CharFormat());
    else
        rve->mergeCurrentCharFormat(CharFormat());
}
