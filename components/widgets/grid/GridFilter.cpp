/*
 * Implements column filter conditions: reading them from filter-row text, testing a single value,
 * and describing a whole filter in words. FilterTexts is the bulk path. It folds a column's texts
 * once into one buffer with per-row end offsets, and its matches builds one FoldedSearch per
 * filter and runs it on each row's slice; FoldedSearch reduces most LIKE patterns to a plain
 * equality, contains, prefix or suffix test. Folding lowers only the ASCII letters A to Z, so
 * comparisons ignore case for those and are exact for every other character, and folded text keeps
 * its original length.
 */
#include "components/widgets/grid/GridFilter.h"

#include "texts/LibraryTextIds.h"

namespace {

// Only A to Z change; other letters, accented ones included, keep their case and so match only
// exactly.
char16_t foldLatin(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Folding never changes length, so unequal lengths are rejected at once.
bool equalFolded(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldLatin(a[i].unicode()) != foldLatin(b[i].unicode()))
            return false;
    }
    return true;
}

// The text of a value without copying a text that is one; others are converted into `scratch`.
QStringView textOf(const QVariant &v, QString &scratch)
{
    // The returned view points into the variant or into `scratch`, so both must outlive its use.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    scratch = v.toString();
    return scratch;
}

bool isBlank(const QVariant &cell)
{
    // Null or an empty string is blank; a string of spaces or a number zero is not.
    return cell.isNull() || (cell.typeId() == QMetaType::QString && static_cast<const QString *>(cell.constData())->isEmpty());
}

std::optional<qlonglong> numberOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    // Strings are trimmed first, so " 42 " reads as 42, while "4.5" or "12a" give no number.
    const qlonglong n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString text(TextId id)
{
    return TextRegistry::instance().text(id);
}

// A condition on texts that are folded already: its value folded once, and the plainest search its
// pattern allows; most patterns typed are a piece of text with % at one end or both.
class FoldedSearch
{
public:
    // Reduces a LIKE pattern with no inner wildcard to a cheaper test: "%abc%" becomes Contains
    // "abc", "ab%" StartsWith, "%ab" EndsWith, "ab" Whole, while "a%b" or "a_c" keep the general
    // Like. A lone "%" becomes EndsWith an empty text and so matches every row. Equal conditions
    // keep the whole folded value as a Whole test.
    explicit FoldedSearch(const ColumnFilter &filter)
    {
        QString scratch;
        m_pattern = foldedForFilter(textOf(filter.value, scratch));
        m_literal = m_pattern;
        if (filter.op != ColumnFilter::Operator::Like)
            return;
        QStringView core = m_pattern;
        const bool anyHead = core.startsWith(u'%');
        if (anyHead)
            core = core.sliced(1);
        const bool anyTail = core.endsWith(u'%');
        if (anyTail)
            core.chop(1);
        if (core.contains(u'%') || core.contains(u'_')) {
            m_kind = Kind::Like;
            return;
        }
        m_literal = core.toString();
        m_kind = anyHead && anyTail ? Kind::Contains : anyHead ? Kind::EndsWith : anyTail ? Kind::StartsWith : Kind::Whole;
    }

    // `folded` must be folded already, since the literal tests compare units exactly.
    bool matches(QStringView folded) const
    {
        switch (m_kind) {
        case Kind::Whole:
            return folded == m_literal;
        case Kind::Contains:
            return folded.contains(m_literal);
        case Kind::StartsWith:
            return folded.startsWith(m_literal);
        case Kind::EndsWith:
            return folded.endsWith(m_literal);
        case Kind::Like:
            break;
        }
        return likeMatches(folded, m_pattern);
    }

private:
    enum class Kind { Whole, Contains, StartsWith, EndsWith, Like };
    Kind m_kind = Kind::Whole;
    // m_pattern is the folded full pattern for the Like fallback; m_literal is the text the other
    // kinds compare with.
    QString m_pattern;
    QString m_literal;
};

} // namespace

std::optional<ColumnFilter> ColumnFilter::fromFilterRowText(const QString &text, ValueKind kind)
{
    // Empty text sets no condition; other text is kept untrimmed.
    if (text.isEmpty())
        return std::nullopt;
    if (kind == ValueKind::Number) {
        bool ok = false;
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return ColumnFilter{Operator::Equal, QVariant(number)};
    }
    // Any % or _ makes the condition a LIKE, so "a_b" also matches "axb".
    const bool wild = text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
    return ColumnFilter{wild ? Operator::Like : Operator::Equal, QVariant(text)};
}

QString ColumnFilter::filterRowText() const
{
    if (op == Operator::Blank || op == Operator::NonBlank)
        return QString();
    return value.toString();
}

bool ColumnFilter::matches(const QVariant &cell, ValueKind kind) const
{
    switch (op) {
    case Operator::Blank:
        return isBlank(cell);
    case Operator::NonBlank:
        return !isBlank(cell);
    case Operator::Equal:
        // In a number column both sides must parse as whole numbers; a cell that does not parse
        // never counts as equal.
        if (kind == ValueKind::Number) {
            const auto a = numberOf(cell);
            const auto b = numberOf(value);
            return a && b && *a == *b;
        }
        // Text columns fall through to folded text equality; Like compares as text even in a
        // number column.
        [[fallthrough]];
    case Operator::Like: {
        // A null cell matches neither equals nor like.
        if (cell.isNull())
            return false;
        QString cellScratch;
        QString valueScratch;
        const QStringView text = textOf(cell, cellScratch);
        const QStringView wanted = textOf(value, valueScratch);
        return op == Operator::Like ? likeMatches(text, wanted) : equalFolded(text, wanted);
    }
    }
    return false;
}

void FilterTexts::clear()
{
    m_folded.clear();
    m_ends.clear();
    m_states.clear();
}

void FilterTexts::reserve(int rows)
{
    // Only the per-row vectors are reserved; the folded text's total length is not known yet.
    m_ends.reserve(size_t(rows));
    m_states.reserve(size_t(rows));
}

void FilterTexts::append(const QVariant &cell)
{
    // A null row adds no text but still records an end equal to the previous one, so each row owns
    // exactly one end and the slices stay aligned.
    if (cell.isNull()) {
        m_states.push_back(State::Null);
    } else {
        QString scratch;
        const QStringView text = textOf(cell, scratch);
        const qsizetype at = m_folded.size();
        m_folded.append(text);
        QChar *folded = m_folded.data();
        // Folds in place just the part appended for this row.
        for (qsizetype i = at; i < m_folded.size(); ++i)
            folded[i] = QChar(foldLatin(folded[i].unicode()));
        m_states.push_back(isBlank(cell) ? State::Empty : State::Text);
    }
    m_ends.push_back(m_folded.size());
}

std::vector<bool> FilterTexts::matches(const ColumnFilter &filter) const
{
    std::vector<bool> result(m_states.size(), false);
    if (filter.op == ColumnFilter::Operator::Blank || filter.op == ColumnFilter::Operator::NonBlank) {
        // Only State::Text counts as not blank, as isBlank decides: Null and Empty rows are blank.
        const bool wanted = filter.op == ColumnFilter::Operator::NonBlank;
        for (size_t row = 0; row < m_states.size(); ++row)
            result[row] = (m_states[row] == State::Text) == wanted;
        return result;
    }
    const FoldedSearch search(filter);
    const QStringView folded = m_folded;
    qsizetype begin = 0;
    for (size_t row = 0; row < m_states.size(); ++row) {
        // Null rows stay false; every other row's text is the slice from the previous end to its
        // own. With ends 3, 3, 7, row 0 reads [0,3), row 1 an empty slice and row 2 [3,7).
        if (m_states[row] != State::Null)
            result[row] = search.matches(folded.sliced(begin, m_ends[row] - begin));
        begin = m_ends[row];
    }
    return result;
}

bool likeMatches(QStringView text, QStringView pattern)
{
    // A character beyond the first plane takes two units of a text: _ stands for both, and a % gives them
    // up together.
    const auto characterAt = [text](qsizetype t) -> qsizetype {
        return t + 1 < text.size() && text[t].isHighSurrogate() && text[t + 1].isLowSurrogate() ? 2 : 1;
    };
    // Greedy with one point to go back to: the last % seen and the text position it has swallowed up to.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    // On a mismatch after a %, the % swallows one more character from where it last restarted and
    // the pattern resumes just after it. Text "abcb" against "%b": b matches at 1, then c is left
    // with the pattern used up, so the % restarts at 2, fails on c, restarts at 3, and b matches
    // to the end.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == u'_') {
            ++p;
            t += characterAt(t);
        } else if (p < pattern.size() && foldLatin(pattern[p].unicode()) == foldLatin(text[t].unicode())) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            starT += characterAt(starT);
            t = starT;
        } else {
            return false;
        }
    }
    // Trailing % match an empty rest; the pattern must then be used up, so "_" never matches an
    // empty text.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

QString foldedForFilter(QStringView text)
{
    // The result has the input's length and is filled unit by unit.
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = QChar(foldLatin(text[i].unicode()));
    return folded;
}

QString describeFilter(const QList<CaptionedFilter> &conditions)
{
    QStringList parts;
    for (const CaptionedFilter &c : conditions) {
        const QString column = QLatin1Char('[') + c.caption + QLatin1Char(']');
        QString value = c.filter.value.toString();
        // Text values are quoted with inner quotes doubled, so it's shows as 'it''s'; numbers stay
        // bare.
        if (c.filter.value.typeId() == QMetaType::QString) {
            value.replace(QLatin1Char('\''), QLatin1String("''"));
            value = QLatin1Char('\'') + value + QLatin1Char('\'');
        }
        switch (c.filter.op) {
        case ColumnFilter::Operator::Equal:
            parts.append(column + u' ' + text(LibraryText::FilterEquals) + u' ' + value);
            break;
        case ColumnFilter::Operator::Like:
            parts.append(column + u' ' + text(LibraryText::FilterLike) + u' ' + value);
            break;
        case ColumnFilter::Operator::Blank:
            parts.append(column + u' ' + text(LibraryText::FilterIsBlank));
            break;
        case ColumnFilter::Operator::NonBlank:
            parts.append(column + u' ' + text(LibraryText::FilterIsNotBlank));
            break;
        }
    }
    // An empty list gives an empty string.
    return parts.join(u' ' + text(LibraryText::FilterAnd) + u' ');
}
