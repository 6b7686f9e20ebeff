#include "platform/ocr/OcrText.h"

namespace OcrText {

namespace {

bool isHan(QChar c)
{
    return c.script() == QChar::Script_Han;
}

// Chinese text around a mark: Han characters and the full-width marks set between them.
bool isChinese(QChar c)
{
    static const QString marks = QStringLiteral("，。、；：？！（）“”‘’《》【】…");
    return isHan(c) || marks.contains(c);
}

// The nearest character before or after `i` on the same line that is not a space.
QChar neighbour(const QString &text, qsizetype i, int step)
{
    for (qsizetype k = i + step; k >= 0 && k < text.size(); k += step) {
        if (text[k] == u'\n' || text[k] == u'\r')
            break;
        if (!text[k].isSpace())
            return text[k];
    }
    return QChar();
}

// The ")" closing the "(" at `open` on its line, or -1 when there is none or the brackets nest.
qsizetype closingBracket(const QString &text, qsizetype open, bool *holdsHan)
{
    *holdsHan = false;
    for (qsizetype k = open + 1; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == u')')
            return k;
        if (c == u'(' || c == u'\n' || c == u'\r')
            return -1;
        *holdsHan = *holdsHan || isHan(c);
    }
    return -1;
}

} // namespace

QString withChinesePunctuation(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(') {
            // Brackets around Chinese words are Chinese; around "x" or "2h/g" they belong to a formula.
            bool holdsHan = false;
            const qsizetype close = closingBracket(text, i, &holdsHan);
            if (close > 0 && holdsHan) {
                text[i] = QChar(0xFF08);
                text[close] = QChar(0xFF09);
            }
            continue;
        }
        if (!QStringLiteral(",:;?!.").contains(c))
            continue;
        const QChar before = neighbour(text, i, -1);
        const QChar after = neighbour(text, i, +1);
        switch (c.unicode()) {
        case u',':
            if (isChinese(before) || isChinese(after))
                text[i] = QChar(0xFF0C);
            break;
        case u';':
            if (isChinese(before) || isChinese(after))
                text[i] = QChar(0xFF1B);
            break;
        case u':':
            if (isChinese(before))
                text[i] = QChar(0xFF1A);
            break;
        case u'?':
            if (isChinese(before))
                text[i] = QChar(0xFF1F);
            break;
        case u'!':
            if (isChinese(before))
                text[i] = QChar(0xFF01);
            break;
        case u'.':
            // "1. " and "3.14" keep their point; a point right after a Chinese word ends the sentence.
            if (isHan(before) && !after.isDigit())
                text[i] = QChar(0x3002);
            break;
        }
    }
    return text;
}

} // namespace OcrText
