#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// What a grid column's filter asks of its values. The filter row gives "equals" for a plain text and
// "like" for a text with % or _; the header's value list adds "blank" and "not blank".
//
// Texts compare the way the database's LIKE does: Latin letters without regard to case, every other
// character exactly. A number column compares numbers.
struct ColumnFilter
{
    enum class Operator { Equal, Like, Blank, NonBlank };
    enum class ValueKind { Text, Number };

    Operator op = Operator::Equal;
    QVariant value; // a text, or a qlonglong in a number column; null for Blank and NonBlank

    friend bool operator==(const ColumnFilter &, const ColumnFilter &) = default;

    // The condition typed into a filter row cell. Empty text, or text that is no whole number in a number
    // column, sets no condition.
    static std::optional<ColumnFilter> fromFilterRowText(const QString &text, ValueKind kind);
    // What the filter row cell shows for the condition: the value typed or chosen; nothing for blank and
    // not blank, which the header's value list sets.
    QString filterRowText() const;

    bool matches(const QVariant &cell, ValueKind kind) const;
};

// The values of a text column as the conditions read them, taken once into one block, folded. Filtering
// many rows then reads memory in order, where reading each row's own value from wherever it lies costs
// more than the comparisons: 10^5 rows took twenty times as long as 10^4 when read row by row.
class FilterTexts
{
public:
    void clear();
    void reserve(int rows);
    // The value of the next row.
    void append(const QVariant &cell);
    int size() const { return int(m_states.size()); }
    // Whether each row's value passes `filter`, as filter.matches(value, ValueKind::Text) says.
    std::vector<bool> matches(const ColumnFilter &filter) const;

private:
    enum class State : quint8 { Null, Empty, Text }; // Empty: an empty text, blank but not null
    QString m_folded;              // the rows' texts folded as foldedForFilter does, one after another
    std::vector<qsizetype> m_ends; // where each row's text ends in m_folded
    std::vector<State> m_states;
};

// SQL LIKE: % stands for any run of characters, _ for any one; Latin letters match either case.
bool likeMatches(QStringView text, QStringView pattern);
// A text as the conditions compare it: Latin letters in lower case, every other character as it is. Texts
// that fold alike are equal to each other.
QString foldedForFilter(QStringView text);

// One column's condition with the caption it is told by.
struct CaptionedFilter
{
    QString caption;
    ColumnFilter filter;
};

// The filter as the filter box reads it, in the words of the text registry: "[标题] 类似 '%函数%' 并且
// [层级] 等于 2".
QString describeFilter(const QList<CaptionedFilter> &conditions);
