#include "components/widgets/grid/GridFilter.h"

#include "texts/LibraryTextIds.h"

namespace {

char16_t foldLatin(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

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
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    scratch = v.toString();
    return scratch;
}

bool isBlank(const QVariant &cell)
{
    return cell.isNull() || (cell.typeId() == QMetaType::QString && static_cast<const QString *>(cell.constData())->isEmpty());
}

std::optional<qlonglong> numberOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString text(TextId id)
{
    return TextRegistry::instance().text(id);
}

} // namespace

std::optional<ColumnFilter> ColumnFilter::fromFilterRowText(const QString &text, ValueKind kind)
{
    if (text.isEmpty())
        return std::nullopt;
    if (kind == ValueKind::Number) {
        bool ok = false;
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return ColumnFilter{Operator::Equal, QVariant(number)};
    }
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
        if (kind == ValueKind::Number) {
            const auto a = numberOf(cell);
            const auto b = numberOf(value);
            return a && b && *a == *b;
        }
        [[fallthrough]];
    case Operator::Like: {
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
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

QString foldedForFilter(QStringView text)
{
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
    return parts.join(u' ' + text(LibraryText::FilterAnd) + u' ');
}
