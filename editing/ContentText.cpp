#include "editing/ContentText.h"

#include <QRegularExpression>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

} // namespace

QString ContentFromEditorText(const QString &editorText)
{
    if (editorText.isEmpty())
        return QString();
    QString content = editorText;
    content.replace(QLatin1Char('\n'), LineEnd);
    return content + LineEnd;
}

QString EditorTextFromContent(const QString &content)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString text = content;
    // The break after the last line ends that line; it starts no further one.
    if (text.endsWith(LineEnd))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text.split(lineBreak).join(QLatin1Char('\n'));
}
