#include "platform/ChineseFonts.h"
#include "store/ReadingLayout.h"

#include <gtest/gtest.h>

using namespace ReadingLayout;
// Inside a test, Run would name the test's own method.
using LayoutRun = ReadingLayout::Run;

namespace {

Block text(std::initializer_list<LayoutRun> runs)
{
    return {Block::Kind::Text, runs, {}};
}

Block picture(const QString &key)
{
    return {Block::Kind::Picture, {}, key};
}

} // namespace

TEST(ReadingLayout, PartsInOrderWithEmptyOnesLeftOut)
{
    const LayoutRun title{Role::Label, QStringLiteral("标题：")};
    const LayoutRun content{Role::Label, QStringLiteral("内容：")};
    const LayoutRun keywords{Role::Label, QStringLiteral("关键字：")};
    struct Case {
        const char *name;
        QList<Block> blocks;
        QList<Block> expected;
    };
    const Case cases[] = {
        {"whole item",
         titlePart(QStringLiteral("T")) + bodyPart(QStringLiteral("C"), QStringLiteral("K"), {{QStringLiteral("p1")}, {QStringLiteral("p2")}}),
         {text({title, {Role::Value, QStringLiteral("T")}}), text({content, {Role::Value, QStringLiteral("C")}}),
          text({keywords, {Role::Value, QStringLiteral("K")}}), picture(QStringLiteral("p1")), picture(QStringLiteral("p2"))}},
        {"empty texts", titlePart({}) + bodyPart({}, {}, {{QStringLiteral("p1")}}), {picture(QStringLiteral("p1"))}},
        {"keywords only", bodyPart({}, QStringLiteral("K"), {}), {text({keywords, {Role::Value, QStringLiteral("K")}})}},
        // The editor numbers its pictures by tab position, so an empty tab leaves a gap.
        {"numbered pictures",
         bodyPart({}, {}, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 3}}),
         {text({{Role::Label, QStringLiteral("图片1：")}}), picture(QStringLiteral("a")),
          text({{Role::Label, QStringLiteral("图片3：")}}), picture(QStringLiteral("b"))}},
        {"nothing", titlePart({}) + bodyPart({}, {}, {}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.blocks, c.expected) << c.name;
}

TEST(ReadingLayout, LabelsInRedHeiTiValuesAndPlaceholderInBlackSongTi)
{
    const TextStyle label = textStyle(Role::Label);
    EXPECT_EQ(label.fontName, ChineseFonts::HeiTi);
    EXPECT_EQ(label.pointSize, 12);
    EXPECT_EQ(label.color, QColor(Qt::red));
    const TextStyle value = textStyle(Role::Value);
    EXPECT_EQ(value.fontName, ChineseFonts::SongTi);
    EXPECT_EQ(value.pointSize, 12);
    EXPECT_EQ(value.color, QColor(Qt::black));
    EXPECT_EQ(placeholder(), text({{Role::Value, QStringLiteral("【图片无法显示】")}}));
}
