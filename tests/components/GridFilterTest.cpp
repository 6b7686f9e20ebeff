// What a filter row cell and a header's value list ask of the values of a column, as a table.

#include "components/widgets/grid/GridFilter.h"
#include "texts/UDevExpressToChinese.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using Op = ColumnFilter::Operator;
using Kind = ColumnFilter::ValueKind;

struct RowTextCase {
    const char *typed;
    Kind kind;
    bool sets;
    Op op;
    QVariant value;
};

TEST(GridFilter, FilterRowTextBecomesEqualityOrLikeOrNothing)
{
    const RowTextCase cases[] = {
        {"abc", Kind::Text, true, Op::Equal, QStringLiteral("abc")},
        {"%函数%", Kind::Text, true, Op::Like, QStringLiteral("%函数%")},
        {"a_c", Kind::Text, true, Op::Like, QStringLiteral("a_c")},
        {" 空格 ", Kind::Text, true, Op::Equal, QStringLiteral(" 空格 ")}, // as typed
        {"", Kind::Text, false, Op::Equal, QVariant()},
        {"12", Kind::Number, true, Op::Equal, QVariant(qlonglong(12))},
        {" 7 ", Kind::Number, true, Op::Equal, QVariant(qlonglong(7))},
        {"-1", Kind::Number, true, Op::Equal, QVariant(qlonglong(-1))},
        {"1%", Kind::Number, false, Op::Equal, QVariant()}, // a number column takes numbers only
        {"abc", Kind::Number, false, Op::Equal, QVariant()},
        {"", Kind::Number, false, Op::Equal, QVariant()},
    };
    for (const RowTextCase &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto filter = ColumnFilter::fromFilterRowText(QString::fromUtf8(c.typed), c.kind);
        ASSERT_EQ(filter.has_value(), c.sets);
        if (!filter)
            continue;
        EXPECT_EQ(filter->op, c.op);
        EXPECT_EQ(filter->value, c.value);
        EXPECT_EQ(filter->value.typeId(), c.value.typeId());
        // The cell shows back what was typed (a number as the number).
        EXPECT_EQ(filter->filterRowText(), c.value.toString());
    }
}

struct MatchCase {
    const char *typed;
    Kind kind;
    QVariant cell;
    bool matches;
};

TEST(GridFilter, ConditionsMatchValuesAsTheDatabaseComparesThem)
{
    const QVariant null;
    const MatchCase cases[] = {
        // Equality: whole value, Latin letters in either case, everything else exactly.
        {"abc", Kind::Text, QStringLiteral("abc"), true},
        {"abc", Kind::Text, QStringLiteral("ABC"), true},
        {"abc", Kind::Text, QStringLiteral("abcd"), false},
        {"abc", Kind::Text, QStringLiteral(" abc"), false},
        {"函数", Kind::Text, QStringLiteral("函数"), true},
        {"函数", Kind::Text, QStringLiteral("二次函数"), false},
        {"ä", Kind::Text, QStringLiteral("Ä"), false},
        {"abc", Kind::Text, null, false},
        // Like: % any run, including none; _ exactly one character, a Chinese one too.
        {"%函数%", Kind::Text, QStringLiteral("二次函数图像"), true},
        {"%函数%", Kind::Text, QStringLiteral("函数"), true},
        {"%函数", Kind::Text, QStringLiteral("函数图像"), false},
        {"a_c", Kind::Text, QStringLiteral("AbC"), true},
        {"a_c", Kind::Text, QStringLiteral("ac"), false},
        {"a_c", Kind::Text, QStringLiteral("a函c"), true},
        // A character beyond the 65,536 of the first plane (a rare name's 𠀀) is one character too.
        {"张_", Kind::Text, QStringLiteral("张𠀀"), true},
        {"张__", Kind::Text, QStringLiteral("张𠀀"), false},
        {"_𠀀_", Kind::Text, QStringLiteral("𠀀𠀀𠀀"), true},
        {"%_", Kind::Text, QStringLiteral("𠀀"), true},
        {"_", Kind::Text, QStringLiteral(""), false},
        {"%", Kind::Text, QStringLiteral(""), true},
        {"%", Kind::Text, null, false},
        {"%a%b%c%", Kind::Text, QStringLiteral("xxaxxbxxc"), true},
        {"%a%b%c%", Kind::Text, QStringLiteral("xxcxxbxxa"), false},
        {"a%%c", Kind::Text, QStringLiteral("abbbc"), true},
        {"百分之50%", Kind::Text, QStringLiteral("百分之50%"), true},
        {"百分之50%", Kind::Text, QStringLiteral("百分之5"), false},
        // A piece of text with % at one end or both, Latin letters in either case.
        {"%ABC%", Kind::Text, QStringLiteral("函数abc图像"), true},
        {"%ABC%", Kind::Text, QStringLiteral("ab函c"), false},
        {"Ab%", Kind::Text, QStringLiteral("aBc"), true},
        {"Ab%", Kind::Text, QStringLiteral("cab"), false},
        {"%bC", Kind::Text, QStringLiteral("aBc"), true},
        {"%bC", Kind::Text, QStringLiteral("bca"), false},
        {"%%", Kind::Text, QStringLiteral("任何"), true},
        // Numbers compare as numbers, whatever form the cell holds them in.
        {"2", Kind::Number, QVariant(qlonglong(2)), true},
        {"2", Kind::Number, QVariant(12), false},
        {"02", Kind::Number, QVariant(2), true},
        {"2", Kind::Number, QStringLiteral("2"), true},
        {"2", Kind::Number, null, false},
    };
    // The texts of a column read into one block answer as the values do, row for row.
    FilterTexts texts;
    for (const MatchCase &c : cases)
        texts.append(c.cell);
    ASSERT_EQ(texts.size(), int(std::size(cases)));
    for (int row = 0; row < texts.size(); ++row) {
        const MatchCase &c = cases[row];
        SCOPED_TRACE(testing::Message() << c.typed << " against " << c.cell.toString().toStdString());
        const auto filter = ColumnFilter::fromFilterRowText(QString::fromUtf8(c.typed), c.kind);
        ASSERT_TRUE(filter.has_value());
        EXPECT_EQ(filter->matches(c.cell, c.kind), c.matches);
        if (c.kind == Kind::Text) {
            EXPECT_EQ(texts.matches(*filter)[size_t(row)], c.matches);
        }
    }
}

TEST(GridFilter, BlanksAreMissingOrEmptyValues)
{
    const ColumnFilter blank{Op::Blank, QVariant()};
    const ColumnFilter nonBlank{Op::NonBlank, QVariant()};
    const ColumnFilter empty{Op::Equal, QStringLiteral("")};
    const struct {
        QVariant cell;
        bool blank;
    } cases[] = {
        {QVariant(), true},
        {QVariant(QString()), true},
        {QVariant(QStringLiteral("")), true},
        {QVariant(QStringLiteral(" ")), false},
        {QVariant(0), false},
        {QVariant(QByteArray()), false}, // a value, though its text is empty
    };
    FilterTexts texts;
    for (const auto &c : cases)
        texts.append(c.cell);
    for (int row = 0; row < texts.size(); ++row) {
        const auto &c = cases[row];
        SCOPED_TRACE(c.cell.typeName());
        EXPECT_EQ(blank.matches(c.cell, Kind::Text), c.blank);
        EXPECT_EQ(nonBlank.matches(c.cell, Kind::Text), !c.blank);
        EXPECT_EQ(texts.matches(blank)[size_t(row)], c.blank);
        EXPECT_EQ(texts.matches(nonBlank)[size_t(row)], !c.blank);
        EXPECT_EQ(texts.matches(empty)[size_t(row)], empty.matches(c.cell, Kind::Text));
    }
    EXPECT_EQ(blank.filterRowText(), QString());
}

// A long text against a pattern of many % takes no exponential detours.
TEST(GridFilter, LikeWithManyPercentSignsAnswersAtOnce)
{
    const QString text = QString(5000, u'a');
    const QString pattern = QString(50, u'%').replace(QStringLiteral("%"), QStringLiteral("%a")) + QStringLiteral("b");
    EXPECT_FALSE(likeMatches(text, pattern));
    EXPECT_TRUE(likeMatches(text + u'b', pattern));
}

TEST(GridFilter, DescriptionReadsTheConditionsInRegistryWords)
{
    UDevExpressToChinese();
    EXPECT_EQ(describeFilter({}), QString());
    EXPECT_EQ(describeFilter({{QStringLiteral("标题"), {Op::Like, QStringLiteral("%函数%")}},
                              {QStringLiteral("层级"), {Op::Equal, QVariant(qlonglong(2))}},
                              {QStringLiteral("关键字"), {Op::Equal, QStringLiteral("it's")}},
                              {QStringLiteral("日期"), {Op::Blank, QVariant()}},
                              {QStringLiteral("备注"), {Op::NonBlank, QVariant()}}}),
              QStringLiteral("[标题] 类似 '%函数%' 并且 [层级] 等于 2 并且 [关键字] 等于 'it''s' 并且 [日期] 为空 "
                             "并且 [备注] 不为空"));
}

} // namespace
