#include "platform/ocr/OcrText.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace OcrText {

namespace {

bool isHan(QChar c)
{
    return c.script() == QChar::Script_Han;
}

// Chinese text around a mark: Han characters and the full-width marks set between them.
bool isChinese(QChar c)
{
    static const QString marks = QStringLiteral("，。、；：？！（）“”‘’《》【】…～");
    return isHan(c) || marks.contains(c);
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The nearest character before or after `i` on the same line that is not a space; a null character at
// the line's end.
QChar neighbour(const QString &text, qsizetype i, int step)
{
    for (qsizetype k = i + step; k >= 0 && k < text.size(); k += step) {
        if (isLineEnd(text[k]))
            break;
        if (!text[k].isSpace())
            return text[k];
    }
    return QChar();
}

// Whether the Latin word, number or formula that the mark at `i` ends (step -1) or starts (step +1) is set
// within Chinese text: "kg" in "是多少 kg?", "μ=0" in "，μ=0,σ=1时". Brackets and quotes end the word;
// more than one space, or a Latin word before the Chinese, make it English ("中文 He made a mistake?").
bool inChineseText(const QString &text, qsizetype i, int step)
{
    static const QString ends = QStringLiteral("()[]{}\"'");
    qsizetype k = i + step;
    // The engine may set the mark apart from its word.
    if (k >= 0 && k < text.size() && text[k] == u' ')
        k += step;
    bool word = false;
    while (k >= 0 && k < text.size() && !text[k].isSpace() && !isChinese(text[k]) && !ends.contains(text[k])) {
        word = true;
        k += step;
    }
    if (k >= 0 && k < text.size() && text[k] == u' ')
        k += step;
    return word && k >= 0 && k < text.size() && isChinese(text[k]);
}

bool chineseBeside(const QString &text, qsizetype i, int step)
{
    return isChinese(neighbour(text, i, step)) || inChineseText(text, i, step);
}

// The engine reads a full-width opening bracket as an angle, book or square one now and then; when the
// line closes it with ")", it was a round bracket.
bool opensBracket(QChar c)
{
    static const QString openers = QStringLiteral("(〈《【〔");
    return openers.contains(c);
}

// The ")" that closes the bracket opened at `open` on its line, or -1 when there is none, the brackets
// nest, or the opener's own closing mark comes first.
qsizetype closingBracket(const QString &text, qsizetype open, bool *holdsHan, bool *holdsFormula)
{
    static const QString ownClosers = QStringLiteral("〉》】〕");
    // A list or a pair of numbers ("1,2") is a formula's too.
    static const QString operators = QStringLiteral("=+*/<>^|≈≠≤≥×÷√,");
    *holdsHan = false;
    *holdsFormula = false;
    for (qsizetype k = open + 1; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == u')')
            return k;
        if (opensBracket(c) || ownClosers.contains(c) || isLineEnd(c))
            return -1;
        *holdsHan = *holdsHan || isHan(c);
        *holdsFormula = *holdsFormula || operators.contains(c);
    }
    return -1;
}

// Whether a quote opened before `i` on its line is still open.
bool quoteOpenBefore(const QString &text, qsizetype i)
{
    qsizetype start = i;
    while (start > 0 && !isLineEnd(text[start - 1]))
        --start;
    int open = 0;
    bool asciiOpen = false;
    for (qsizetype k = start; k < i; ++k) {
        if (text[k] == QChar(0x201C))
            ++open;
        else if (text[k] == QChar(0x201D) && open > 0)
            --open;
        else if (text[k] == u'"')
            asciiOpen = !asciiOpen;
    }
    return open > 0 || asciiOpen;
}

// Commas and semicolons stand between two clauses, so Chinese on either side makes them Chinese, and so
// does a Latin word or number set within Chinese on both sides ("μ=0,σ=1时"); colons belong to the words
// before them, or introduce Chinese ("例2:已知"); question and exclamation marks end the sentence before
// them; a tilde between two numbers within Chinese is a range ("1~5题").
enum class Rule { Clause, Colon, SentenceEnd, Range };

struct Mark
{
    char16_t ascii;
    char16_t fullWidth;
    Rule rule;
};
constexpr Mark Marks[] = {
    {u',', 0xFF0C, Rule::Clause},      {u';', 0xFF1B, Rule::Clause},      {u':', 0xFF1A, Rule::Colon},
    {u'?', 0xFF1F, Rule::SentenceEnd}, {u'!', 0xFF01, Rule::SentenceEnd}, {u'~', 0xFF5E, Rule::Range},
};

bool isChineseMark(const QString &text, qsizetype i, Rule rule)
{
    const QChar before = neighbour(text, i, -1);
    const QChar after = neighbour(text, i, +1);
    // 1,000 and 10:30 are numbers, whatever stands around them.
    if (rule != Rule::Range && before.isDigit() && after.isDigit())
        return false;
    switch (rule) {
    case Rule::Clause:
        return isChinese(before) || isChinese(after) || (inChineseText(text, i, -1) && inChineseText(text, i, +1));
    case Rule::Colon:
        return isChinese(before) || isHan(after);
    case Rule::SentenceEnd:
        return chineseBeside(text, i, -1);
    case Rule::Range:
        return chineseBeside(text, i, -1) || chineseBeside(text, i, +1);
    }
    return false;
}

} // namespace

QString withChinesePunctuation(QString text)
{
    // The ")" of brackets already paired, so that one closing a formula is not taken for a lone one.
    std::vector<bool> paired(std::size_t(text.size()), false);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (opensBracket(c)) {
            // Brackets around Chinese words are Chinese, and so are those that a Chinese word opens
            // around a Latin word or a number ("铅笔(HB)", "第(3)题"); around "x", "2h/g" or "1,2", or
            // after a letter, an operator or a colon ("化简：(a+b)"), they belong to a formula.
            bool holdsHan = false;
            bool holdsFormula = false;
            const qsizetype close = closingBracket(text, i, &holdsHan, &holdsFormula);
            if (close < 0)
                continue;
            paired[std::size_t(close)] = true;
            const bool chinese = holdsHan || (!holdsFormula && isHan(neighbour(text, i, -1)));
            if (chinese) {
                text[i] = QChar(0xFF08);
                text[close] = QChar(0xFF09);
            } else if (c != u'(') {
                text[i] = u'(';
            }
            continue;
        }
        if (c == u')') {
            // A bracket whose opening half was not read: Chinese when it closes Chinese words.
            if (!paired[std::size_t(i)] && isHan(neighbour(text, i, -1)))
                text[i] = QChar(0xFF09);
            continue;
        }
        if ((c == u'"' || c == QChar(0x201D)) && i > 0 && text[i - 1].isDigit() && !quoteOpenBefore(text, i)) {
            // The degree sign after a number ("180°", "60°") is read as a closing quote that nothing opened.
            text[i] = QChar(0x00B0);
            continue;
        }
        if (c == u'.') {
            // "1. ", "3.14" and "e.g." keep their point; a point right after a Chinese word, or after a
            // Latin word within Chinese text where Chinese follows at once, ends the sentence.
            const QChar after = i + 1 < text.size() ? text[i + 1] : QChar();
            const bool ends = after.isNull() || isLineEnd(after) || isHan(after);
            if ((isHan(neighbour(text, i, -1)) && !neighbour(text, i, +1).isDigit())
                || (ends && inChineseText(text, i, -1)))
                text[i] = QChar(0x3002);
            continue;
        }
        const auto mark = std::find_if(std::begin(Marks), std::end(Marks), [c](const Mark &m) { return c == m.ascii; });
        if (mark != std::end(Marks) && isChineseMark(text, i, mark->rule))
            text[i] = QChar(mark->fullWidth);
    }
    return text;
}

} // namespace OcrText
