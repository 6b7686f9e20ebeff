#include "texts/TextFormat.h"

#include <gtest/gtest.h>

TEST(TextFormat, FillsPlaceholdersLikeTheLibrary)
{
    struct Case
    {
        const char *format;
        QVariantList arguments;
        const char *expected;
    };
    const Case cases[] = {
        {"不合规定的量词 '%s'", {QStringLiteral("+")}, "不合规定的量词 '+'"},
        {"页码超出范围 (%d - %d)", {1, 12}, "页码超出范围 (1 - 12)"},
        {"构建报表：已完成 %d%%", {40}, "构建报表：已完成 40%"},
        {"%s (%s) 等于 %s", {QStringLiteral("Q1"), QStringLiteral("东部"), 7}, "Q1 (东部) 等于 7"},
        // By position: later plain placeholders go on from there.
        {"链接 \"%0:s\"\r\n单元 \"%0:s\"", {QStringLiteral("Grid")}, "链接 \"Grid\"\r\n单元 \"Grid\""},
        {"%1:s-%s-%0:s", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, "b-c-a"},
        // A literal backslash before a placeholder stays.
        {"不能创建registry key: \\%s", {QStringLiteral("HKCU")}, "不能创建registry key: \\HKCU"},
        // Plain percent signs are not placeholders.
        {"% 正常尺寸", {}, "% 正常尺寸"},
        {"灰色-80%", {}, "灰色-80%"},
        {"缩放 100%", {QStringLiteral("x")}, "缩放 100%"},
        // Too few arguments: the placeholder stays, nothing throws.
        {"%s 于 %s", {QStringLiteral("HP")}, "HP 于 %s"},
        {"%d 页", {}, "%d 页"},
        {"%5:s", {QStringLiteral("a")}, "%5:s"},
        // Too many: ignored.
        {"计数: %d", {3, 4}, "计数: 3"},
        // A text where a number belongs still shows.
        {"计数: %d", {QStringLiteral("many")}, "计数: many"},
        {"结尾 %", {1}, "结尾 %"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatLibraryText(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST(TextFormat, DisplayHelpers)
{
    EXPECT_EQ(displayText(QStringLiteral("打印机正在打印.\r\n请稍候.")), QStringLiteral("打印机正在打印.\n请稍候."));
    EXPECT_EQ(displayText(QStringLiteral("a\rb\r\n\r\nc")), QStringLiteral("a\nb\n\nc"));

    EXPECT_EQ(withoutAccelerator(QStringLiteral("添加条件(&C)")), QStringLiteral("添加条件"));
    EXPECT_EQ(withoutAccelerator(QStringLiteral("另存为(&S)...")), QStringLiteral("另存为..."));
    EXPECT_EQ(withoutAccelerator(QStringLiteral("&Save As...")), QStringLiteral("Save As..."));
    EXPECT_EQ(withoutAccelerator(QStringLiteral("Date && Time")), QStringLiteral("Date & Time"));
    EXPECT_EQ(withoutAccelerator(QStringLiteral("自定义快捷工具栏")), QStringLiteral("自定义快捷工具栏"));

    EXPECT_EQ(qtFileFilter(QStringLiteral("过滤文件 (*.flt)|*.flt")), QStringLiteral("过滤文件 (*.flt)"));
    EXPECT_EQ(qtFileFilter(QStringLiteral("备份文件|*.zip")), QStringLiteral("备份文件 (*.zip)"));
    EXPECT_EQ(qtFileFilter(QStringLiteral("图片|*.png;*.jpg|所有文件|*.*")),
              QStringLiteral("图片 (*.png *.jpg);;所有文件 (*.*)"));
    EXPECT_EQ(qtFileFilter(QStringLiteral("过滤文件 (*.flt)|*.flt;*.txt")),
              QStringLiteral("过滤文件 (*.flt) (*.flt *.txt)"));
    EXPECT_EQ(qtFileFilter(QString()), QString());
}
