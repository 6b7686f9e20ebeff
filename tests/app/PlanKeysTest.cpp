// The item keys of a review plan: reading the stored text, whatever hands have done to it, and adding
// items to it.

#include "QtPrinters.h"

#include "app/PlanKeys.h"
#include "components/db/SqlFormat.h"

#include <gtest/gtest.h>

TEST(PlanKeys, StoredTextsReadAsTheKeysTheyHold)
{
    const struct {
        const char *ids;
        QStringList keys;
    } cases[] = {
        {"", {}},
        {"'a'", {"a"}},
        {"'a','b','c'", {"a", "b", "c"}},
        // Hand-edited: blanks around entries, empty entries, bare keys.
        {" 'a' , 'b' ,,", {"a", "b"}},
        {",,,", {}},
        {"a, b ,'c'", {"a", "b", "c"}},
        // What is inside quotes is the key, blanks and commas included; doubled quotes are one.
        {"' a b ','x,y'", {" a b ", "x,y"}},
        {"'it''s','''',''", {"it's", "'"}},
        // An unclosed quote runs to the end.
        {"'a','b", {"a", "b"}},
        {"a'b'c", {"abc"}},
        // Duplicates are kept here; the union drops them.
        {"'a','A','a'", {"a", "A", "a"}},
        {"'二次函数','题'", {"二次函数", "题"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParsePlanKeys(QString::fromUtf8(c.ids)), c.keys) << c.ids;
}

TEST(PlanKeys, KeysComeBackUnchangedThroughTheStoredText)
{
    const QStringList keys = {"20130307111231422A4F2C5063E8D4", "it's", " padded ", "a,b", "'", "二次函数",
                              "x') or 1=1 --"};
    EXPECT_EQ(ParsePlanKeys(QuotedList(keys)), keys);
}

TEST(PlanKeys, TheUnionKeepsTheFirstOfEachKeyInOrderWhateverItsCase)
{
    PlanKeyUnion keys;
    EXPECT_TRUE(keys.add(QStringLiteral("b")));
    keys.add(QStringList{"a", "B", "c", "A", "b"});
    EXPECT_EQ(keys.keys(), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(keys.contains(QStringLiteral("C")));
    EXPECT_FALSE(keys.contains(QStringLiteral("d")));
    EXPECT_FALSE(keys.add(QStringLiteral("A")));
    EXPECT_EQ(keys.size(), 3);
}

TEST(PlanKeys, AddedItemsGoToTheEndOnceAndStoredOnesKeepTheirPlaces)
{
    const struct {
        const char *stored;
        QStringList added;
        const char *result;
    } cases[] = {
        {"'a','b'", {"b", "c"}, "'a','b','c'"},
        {"", {"x", "y", "x"}, "'x','y'"},
        {"'a'", {}, "'a'"},
        {"", {}, ""},
        {"'A1'", {"a1", "b2", "B2"}, "'A1','b2'"},
        // A hand-edited plan is written back in the stored form, each key once.
        {" 'a' ,, b ", {"c"}, "'a','b','c'"},
        {"'a','A','b'", {"c"}, "'a','b','c'"},
        {"'a','b'''", {"c"}, "'a','b''','c'"},
        {"'it''s'", {"it's", "x'y"}, "'it''s','x''y'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MergePlanKeys(QString::fromUtf8(c.stored), c.added), QString::fromUtf8(c.result)) << c.stored;
}
