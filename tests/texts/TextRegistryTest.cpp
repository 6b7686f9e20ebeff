#include "texts/LibraryTextIds.h"
#include "texts/LibraryTextTable.h"
#include "texts/TextFormat.h"
#include "texts/TextRegistry.h"
#include "texts/UDevExpressToChinese.h"

#include <gtest/gtest.h>

TEST(TextRegistry, SetTextsAndDefaults)
{
    TextRegistry registry;
    const TextId grid = LibraryText::GridNoDataInfoText;
    EXPECT_EQ(registry.text(grid), QStringLiteral("<No data to display>"));
    EXPECT_FALSE(registry.isSet(grid));

    registry.set(grid, QStringLiteral("first"));
    registry.set(grid, QStringLiteral("second"));
    EXPECT_EQ(registry.text(grid), QStringLiteral("second"));
    EXPECT_EQ(registry.defaultText(grid), QStringLiteral("<No data to display>"));

    // Set to empty is not "never set".
    registry.set(grid, QString());
    EXPECT_TRUE(registry.isSet(grid));
    EXPECT_TRUE(registry.text(grid).isEmpty());

    // A text the table does not address: ours to register, English until someone sets it.
    const TextId filterRowHint{2001};
    EXPECT_FALSE(registry.isKnown(filterRowHint));
    EXPECT_TRUE(registry.text(filterRowHint).isEmpty());
    registry.registerDefault(filterRowHint, QStringLiteral("Click here to define a filter"));
    EXPECT_TRUE(registry.isKnown(filterRowHint));
    EXPECT_EQ(registry.text(filterRowHint), QStringLiteral("Click here to define a filter"));
}

// What the program's texts read after the table has been applied.
TEST(TextRegistry, AfterTheChineseTable)
{
    TextRegistry registry;
    registry.registerDefault(TextId{2001}, QStringLiteral("Click here to define a filter"));
    registry.registerDefault(TextId{2002}, QStringLiteral("First record"));
    SetChineseResourceStrings(registry);

    struct Case
    {
        quint16 id;
        const char *expected;
    };
    const Case cases[] = {
        // A later entry wins.
        {766, "页面设置"},
        {767, "打印风格"},
        {1217, "保存..."},
        {1263, "保存..."},
        {44, "%s (%s) 等于 %s"},
        // Set twice to the same text.
        {1365, "展开"},
        {1368, "全部闭拢"},
        // Set to empty.
        {219, ""},
        {221, ""},
        {938, ""},
        // English kept.
        {238, "Now"},
        {239, "OK"},
        {210, "Could not convert to date"},
        {1005, "Page Number"},
        {1016, "Date and Time Printed"},
        // Same English, different texts.
        {18, "真"},
        {218, "是"},
        {133, "属于"},
        {718, "\""},
        {347, "打印样式"},
        // Not in the table.
        {2001, "Click here to define a filter"},
        {2002, "First record"},
        // Texts our own widgets show.
        {23, "删除数据吗?"},
        {25, "<没有任何记录>"},
        {159, "(全部显示)"},
        {180, "添加条件(&C)"},
        {207, "过滤文件 (*.flt)|*.flt"},
        {216, "不正确的输入值. 使用ESC键放弃改变"},
        {1358, "自定义快捷工具栏"},
        {1361, "最小化菜单栏"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(registry.text(TextId{c.id}).toUtf8(), QByteArray(c.expected)) << c.id;

    // Applying again changes nothing.
    SetChineseResourceStrings(registry);
    EXPECT_EQ(registry.text(TextId{766}), QStringLiteral("页面设置"));

    // The text formats with the library's own arguments.
    EXPECT_EQ(formatLibraryText(registry.text(TextId{293}), {QStringLiteral("+")}),
              QStringLiteral("不合规定的量词 '+'"));
    EXPECT_EQ(formatLibraryText(registry.text(TextId{44}), {QStringLiteral("A"), QStringLiteral("B"), 3}),
              QStringLiteral("A (B) 等于 3"));
}

// Every record of the table is a text of its own, readable by its identity.
TEST(TextRegistry, EveryRecordReadsItsTextInForce)
{
    TextRegistry registry;
    SetChineseResourceStrings(registry);
    QHash<quint16, QString> inForce;
    for (const LibraryTextEntry &t : chineseTextTable())
        inForce.insert(t.record().value, t.newText());
    ASSERT_EQ(inForce.size(), 1372);
    for (auto it = inForce.cbegin(); it != inForce.cend(); ++it)
        EXPECT_EQ(registry.text(TextId{it.key()}), it.value()) << it.key();
}

// The names our widgets use point at the texts they mean.
TEST(TextRegistry, NamedTextsPointAtTheirEnglishTexts)
{
    struct Case
    {
        TextId id;
        const char *english;
    };
    const Case cases[] = {
        {LibraryText::GridDeleteRecordQuestion, "Delete record?"},
        {LibraryText::GridDeleteSelectedQuestion, "Delete all selected records?"},
        {LibraryText::GridNoDataInfoText, "<No data to display>"},
        {LibraryText::GridFilterIsEmpty, "<Filter is Empty>"},
        {LibraryText::GridGroupByBoxCaption, "Drag a column header here to group by that column"},
        {LibraryText::GridFilterCustomizeButton, "Customize..."},
        {LibraryText::GridBandsCustomizeHint, "Click here to show/hide/move bands"},
        {LibraryText::FilterEquals, "equals"},
        {LibraryText::FilterInList, "in"},
        {LibraryText::FilterNotInList, "not in"},
        {LibraryText::FilterAnd, "and"},
        {LibraryText::FilterBlank, "blank"},
        {LibraryText::FilterNotContains, "does not contain"},
        {LibraryText::FilterShowAll, "(All)"},
        {LibraryText::FilterShowNonBlanks, "(NonBlanks)"},
        {LibraryText::FilterBuilderAnd, "AND"},
        {LibraryText::FilterBuilderNotOr, "NOT OR"},
        {LibraryText::FilterBuilderAddCondition, "Add &Condition"},
        {LibraryText::FilterBuilderClearAll, "Clear &All"},
        {LibraryText::FilterBuilderCannotBuild, "Can't build filter from source"},
        {LibraryText::CustomFilterCaption, "Custom Filter"},
        {LibraryText::CustomFilterOr, "OR"},
        {LibraryText::CustomFilterShowRowsWhere, "Show rows where:"},
        {LibraryText::FilterBuilderCaption, "Filter builder"},
        {LibraryText::FilterBuilderUntitledFile, "untitled.flt"},
        {LibraryText::FilterDialogApply, "&Apply"},
        {LibraryText::FilterDialogOk, "OK"},
        {LibraryText::FilterDialogCancel, "Cancel"},
        {LibraryText::FilterFileExtension, "flt"},
        {LibraryText::FilterFileFilter, "Filters (*.flt)|*.flt"},
        {LibraryText::EditButtonCancel, "Cancel"},
        {LibraryText::EditButtonOk, "OK"},
        {LibraryText::EditCannotConvertToDate, "Could not convert to date"},
        {LibraryText::EditInvalidInput, "Invalid input value. Use escape key to abandon changes"},
        {LibraryText::EditValueOutOfBounds, "Value out of bounds"},
        {LibraryText::CheckBoxTrue, "True"},
        {LibraryText::CheckBoxGrayed, ""},
        {LibraryText::CheckBoxFalse, "False"},
        {LibraryText::TextFalse, "False"},
        {LibraryText::EditMenuCut, "Cu&t"},
        {LibraryText::EditMenuSaveAs, "Save &As..."},
        {LibraryText::EditInvalidValue, "The edit value is invalid"},
        {LibraryText::EditInvalidNumber, "Invalid numeric value"},
        {LibraryText::ButtonClose, "Close"},
        {LibraryText::ButtonApply, "&Apply"},
        {LibraryText::ButtonHelp, "&Help"},
        {LibraryText::ButtonIgnore, "&Ignore"},
        {LibraryText::ButtonYes, "&Yes"},
        {LibraryText::ButtonNo, "&No"},
        {LibraryText::ButtonReset, "&Reset"},
        {LibraryText::ButtonYesToAll, "Yes To &All"},
        {LibraryText::ButtonRestoreDefaults, "&Restore Defaults"},
        {LibraryText::RibbonCustomizeQuickAccessToolbar, "Customize Quick Access Toolbar"},
        {LibraryText::RibbonShowQuickAccessToolbarBelow, "&Show Quick Access Toolbar Below the Ribbon"},
        {LibraryText::RibbonMinimize, "Mi&nimize the Ribbon"},
        {LibraryText::RibbonAddToQuickAccessToolbar, "&Add to Quick Access Toolbar"},
    };
    TextRegistry registry;
    for (const Case &c : cases) {
        ASSERT_NE(libraryTextRecord(c.id), nullptr) << c.id.value;
        EXPECT_EQ(registry.defaultText(c.id), QString::fromUtf8(c.english)) << c.id.value;
    }
}
