#include "platform/ocr/OcrText.h"

#include <algorithm>
#include <iterator>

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

// Commas and semicolons stand between two clauses, so Chinese on either side makes them Chinese;
// colons, question and exclamation marks belong to the words before them.
struct Mark
{
    char16_t ascii;
    char16_t fullWidth;
    bool onlyAfterChinese;
};
constexpr Mark Marks[] = {
    {u',', 0xFF0C, false}, {u';', 0xFF1B, false}, {u':', 0xFF1A, true}, {u'?', 0xFF1F, true}, {u'!', 0xFF01, true},
};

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
        if (c == u'.') {
            // "1. " and "3.14" keep their point; a point right after a Chinese word ends the sentence.
            if (isHan(neighbour(text, i, -1)) && !neighbour(text, i, +1).isDigit())
                text[i] = QChar(0x3002);
            continue;
        }
        const auto mark = std::find_if(std::begin(Marks), std::end(Marks), [c](const Mark &m) { return c == m.ascii; });
        if (mark != std::end(Marks)
            && (isChinese(neighbour(text, i, -1)) || (!mark->onlyAfterChinese && isChinese(neighbour(text, i, +1)))))
            text[i] = QChar(mark->fullWidth);
    }
    return text;
}

} // namespace OcrText
