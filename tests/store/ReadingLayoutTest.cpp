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

// An item's head in a document: kept on the page of what follows it.
Block head(std::initializer_list<LayoutRun> runs)
{
    Block block = text(runs);
    block.keepWithNext = true;
    return block;
}

struct LayoutCase {
    const char *name;
    QList<Block> blocks;
    QList<Block> expected;
};

} // namespace

TEST(ReadingLayout, PartsInOrderWithEmptyOnesLeftOut)
{
    const LayoutRun title{Role::Label, QStringLiteral("标题：")};
    const LayoutRun content{Role::Label, QStringLiteral("内容：")};
    const LayoutRun keywords{Role::Label, QStringLiteral("关键字：")};
    const LayoutCase cases[] = {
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
    for (const LayoutCase &c : cases)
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

TEST(ReadingLayout, DocumentItemNumberedWithKeywordsFirstAndALineForEachLineOfText)
{
    const auto label = [](const char *text) { return LayoutRun{Role::Label, QString::fromUtf8(text)}; };
    const auto value = [](const char *text) { return LayoutRun{Role::Value, QString::fromUtf8(text)}; };
    const Block empty = text({});
    const LayoutCase cases[] = {
        {"whole item",
         documentItem(3, QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("C"), {QStringLiteral("p1"), QStringLiteral("p2")}),
         {head({label("第3题："), value("T")}), text({label("关键字："), value("K")}), text({label("内容："), value("C")}),
          picture(QStringLiteral("p1")), empty, picture(QStringLiteral("p2")), empty, empty}},
        {"nothing in it", documentItem(1, {}, {}, {}, {}), {head({label("第1题")}), empty}},
        {"pictures only", documentItem(12, {}, {}, {}, {QStringLiteral("p")}),
         {head({label("第12题")}), picture(QStringLiteral("p")), empty, empty}},
        // CR LF, CR and LF each end a line; an empty line is an empty paragraph, and a text that starts with a
        // line break leaves its label alone on the first line.
        {"line breaks",
         documentItem(2, QStringLiteral("上\n下"), QStringLiteral("\r甲"), QStringLiteral("a\r\n\rb\n"), {}),
         {head({label("第2题："), value("上")}), head({value("下")}), text({label("关键字：")}), text({value("甲")}),
          text({label("内容："), value("a")}), empty, text({value("b")}), empty, empty}},
    };
    for (const LayoutCase &c : cases)
        EXPECT_EQ(c.blocks, c.expected) << c.name;
}

TEST(ReadingLayout, DocumentHeadingAloneCentredInHeiTi18AndTheRestInTheNormalText)
{
    const Block heading = documentHeading();
    EXPECT_EQ(heading, (Block{Block::Kind::Text, {{Role::Heading, QStringLiteral("背诵内容")}}, {}, true}));
    EXPECT_EQ(documentTitle(), QStringLiteral("背诵内容"));
    EXPECT_EQ(documentTextStyle(Role::Heading), (TextStyle{ChineseFonts::HeiTi, 18, QColor()}));
    // Labels and values take the document's normal text: 宋体 10.5 in the automatic colour.
    EXPECT_EQ(documentTextStyle(Role::Label), TextStyle{});
    EXPECT_EQ(documentTextStyle(Role::Value), TextStyle{});
    EXPECT_EQ(documentNormalText(), (TextStyle{ChineseFonts::SongTi, 10.5, QColor()}));
    for (const Block &block : documentItem(1, QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("C"), {QStringLiteral("p")}))
        EXPECT_FALSE(block.centred);
}

TEST(ReadingLayout, PicturesTakeOneDevicePixelAPixelUpToTheScaleTheyWereTakenAt)
{
    const struct {
        qreal taken, view, ratio;
    } cases[] = {
        {1, 1, 1}, {2, 2, 2}, {1.5, 1.5, 1.5},
        // Taken at a lower scale: as large as on its own screen, the view enlarging it.
        {1, 2, 1}, {1.5, 2, 1.5},
        // Taken at a higher scale: one picture pixel to a device pixel, never made smaller.
        {2, 1, 1}, {2, 1.5, 1.5}, {3, 2, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureRatio(c.taken, c.view), c.ratio) << c.taken << " on " << c.view;
}
