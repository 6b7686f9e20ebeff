// The main window: its pages behind the ribbon's tabs, the question before closing, the layout file, the
// return to the last category and node, and the window's mode.

#include "app/ItemListPage.h"
#include "app/CaptureToolPanel.h"
#include "app/Commands.h"
#include "app/ufraJiHua.h"
#include "app/uZorventMain.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridColumn.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TWebBrowser.h"
#include "editing/uCLS_Capture.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"
#include "support/ItemDatabaseFixture.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLayout>
#include <QMap>

#include <algorithm>
#include <utility>

namespace {

// Tests the main window through a fixture built on ItemDatabaseTest: each test builds a
// TfrmZorventMain, drives its ribbon, tabs, list columns and close path, then checks pages, the
// faked prompts, IniOptions values, the layout file and database rows. SetUp clears both stored
// IDs, so a window only restores a selection that the test itself stores. TearDown releases the
// window before the base teardown, so whatever the window does on destruction runs first. Helpers
// read the item grid's columns by name, screen order and width, and quickAccessTexts reads the
// quick access bar left to right. Several tests destroy a window and build a new one to see what
// survives.
class MainWindowTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        // Both stored IDs are emptied after the base setup. A test that sets neither opens a
        // window with nothing remembered, whatever an earlier test stored.
        IniOptions->setConstCurFenLeiID(QString());
        IniOptions->setConstCurMuLuID(QString());
    }

    void TearDown() override
    {
        // The window goes first. Its destruction writes state back, such as the current node
        // checked in TheWindowReturnsToTheLastCategoryAndNode, and that has to happen before the
        // base fixture tears down.
        window.reset();
        ItemDatabaseTest::TearDown();
    }

    TfrmZorventMain &open()
    {
        // The new window is built before any window already held here is released. The looping
        // tests therefore call destroy() before each open(), so only one window exists at a time.
        window = std::make_unique<TfrmZorventMain>();
        window->show();
        // The navigation frame loads the list once the events of the show have run.
        QTest::qWait(20);
        return *window;
    }

    // Destroys the window as the program does at its end.
    void destroy() { window.reset(); }

    void clickTab(int index)
    {
        Ribbon *ribbon = window->rbnMain;
        // childAt gives the widget that actually sits under the tab's centre, which is the widget
        // a real click would reach.
        QWidget *row = ribbon->childAt(ribbon->tabRect(index).center());
        // The point is mapped from the ribbon's coordinates into that child's own coordinates. The
        // tab then changes through the mouse path a user takes, not through setCurrentIndex.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->mapFrom(ribbon, ribbon->tabRect(index).center()));
    }

    // A column of the item list by its component name.
    GridColumn *column(const char *name) const { return window->grdTiLuList->column(QString::fromLatin1(name)); }
    // The list's columns by name, left to right.
    QStringList columnOrder() const
    {
        QList<GridColumn *> columns = window->grdTiLuList->columns();
        // The order columns() returns is not taken as screen order. Sorting by visualIndex gives
        // the columns left to right.
        std::sort(columns.begin(), columns.end(), [this](GridColumn *a, GridColumn *b) {
            return window->grdTiLuList->visualIndex(a) < window->grdTiLuList->visualIndex(b);
        });
        QStringList names;
        for (GridColumn *c : columns)
            names << c->objectName();
        return names;
    }
    QList<int> columnWidths() const
    {
        // Widths follow the order columns() returns, not the screen order. Two lists match only if
        // each column kept its own width, however the columns were moved.
        QList<int> widths;
        for (GridColumn *c : window->grdTiLuList->columns())
            widths << c->width();
        return widths;
    }

    // The window reads this file when it is built and writes it by the time it is destroyed, as
    // the restart tests rely on.
    QString layoutFile() const { return home.file(QStringLiteral("propStoreMain")); }

    // Held by the fixture so TearDown and destroy() can release it. Tests that need the window
    // unshown assign it directly instead of calling open().
    std::unique_ptr<TfrmZorventMain> window;
};

// Gives the quick access bar's items as a user reads them: a button as its text, a line edit as
// its text in brackets. For example, a field showing 自定义快捷键 becomes "[自定义快捷键]".
QStringList quickAccessTexts(Ribbon *ribbon)
{
    QStringList texts;
    QWidget *bar = ribbon->quickAccessBar();
    QList<QWidget *> items;
    for (QObject *child : bar->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // isVisibleTo(bar) judges each item against the bar alone, so the result does not depend
        // on whether the window is shown. The customize button is left out by its object name.
        if (widget && widget->isVisibleTo(bar) && widget->objectName() != QLatin1String("quickAccessCustomize"))
            items.append(widget);
    }
    // children() follows creation order, not position, so the items are sorted by x to get screen
    // order.
    std::sort(items.begin(), items.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (QWidget *item : items) {
        if (auto *button = qobject_cast<QAbstractButton *>(item))
            texts << button->text();
        else if (auto *field = qobject_cast<QLineEdit *>(item))
            texts << QStringLiteral("[%1]").arg(field->text());
    }
    return texts;
}

} // namespace

TEST_F(MainWindowTest, RibbonTabsSwitchThePagesFromTheFirstShowOn)
{
    // The window is built without open(), so the ribbon can be moved before the first show.
    window = std::make_unique<TfrmZorventMain>();
    // Before the window shows, a tab chosen does not move the page.
    window->rbnMain->setCurrentIndex(2);
    // Before the show, choosing tab 2 leaves pcMain on tsList.
    EXPECT_EQ(window->pcMain->currentWidget(), window->tsList);
    window->rbnMain->setCurrentIndex(0);
    window->show();

    const struct {
        int tab;
        QWidget *page;
    } cases[] = {{1, window->tsCapture}, {2, window->tsWebIntro}, {0, window->tsList}, {2, window->tsWebIntro}};
    for (const auto &c : cases) {
        clickTab(c.tab);
        EXPECT_EQ(window->pcMain->currentWidget(), c.page) << c.tab;
        // Each click keeps the page index equal to the tab index, which ties the ribbon's tab
        // order to pcMain's page order.
        EXPECT_EQ(window->pcMain->currentIndex(), window->rbnMain->currentIndex());
    }
}

TEST_F(MainWindowTest, PagesBarsAndBackstageStandAsTheLearnerKnowsThem)
{
    // The help page is copied into the test home's Custom directory before the window is built, so
    // wbHelp has a file to load.
    QDir().mkpath(home.file(QStringLiteral("Custom")));
    QFile::copy(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/help.mht"), home.file(QStringLiteral("Custom/help.mht")));
    TfrmZorventMain &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quelmar－Zorvent"));
    // The order of pcMain's pages is checked by index, which is what the ribbon's tab indexes rely
    // on in the test above.
    const QList<QWidget *> pages = {w.tsList, w.tsCapture, w.tsWebIntro, w.tsInvisible, w.tsBGView};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(w.pcMain->widget(i), pages[i]) << i;

    EXPECT_EQ(w.pcNav->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w.pcNav->currentWidget(), w.tsMuLu);
    QStringList navTabs;
    for (int i = 0; i < w.pcNav->count(); ++i)
        navTabs << w.pcNav->tabText(i);
    EXPECT_EQ(navTabs, (QStringList{"目录导航", "分类导航", "复习计划导航"}));
    EXPECT_EQ(w.pcNeiRong->currentWidget(), w.tsDisp_List);
    // Dragged as far left as it goes, the navigation keeps its three tabs whole.
    w.split1->setSizes({0, 4000});
    QApplication::processEvents();
    // After the splitter is pushed to zero, the navigation still keeps at least 200 pixels and at
    // least the width its tab bar asks for.
    EXPECT_GE(w.pcNav->width(), 200);
    EXPECT_GE(w.pcNav->width(), w.pcNav->tabBar()->sizeHint().width());
    EXPECT_EQ(w.pcCapture->tabPosition(), QTabWidget::West);
    EXPECT_TRUE(w.pcCapture->ShowCloseButtonOnActiveTab());

    EXPECT_EQ(w.rbnMain->applicationButtonText(), QStringLiteral("数据备份、还原、帮助"));
    QStringList tabs;
    for (int i = 0; i < w.rbnMain->count(); ++i)
        tabs << w.rbnMain->tab(i)->caption();
    EXPECT_EQ(tabs.mid(0, 2), (QStringList{"显示与输出背诵内容", "录入背诵内容"}));
    EXPECT_EQ(quickAccessTexts(w.rbnMain), (QStringList{"蓝色", "银色", "黑色", "棕色", "优化数据库", "数据备份",
                                                       "数据还原", "[自定义快捷键]", "自定义快捷键"}));
    // The quick access line edit is read-only and disabled, so it only displays its text.
    auto *field = w.rbnMain->quickAccessBar()->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_FALSE(field->isEnabled());

    // The application button opens the backstage view with its two commands and the help tab.
    QTest::mouseClick(w.rbnMain->applicationButton(), Qt::LeftButton);
    ASSERT_TRUE(w.bgViewMain->isVisible());
    QStringList column;
    // Every button inside the backstage view is collected, so the two commands are found wherever
    // the view places them.
    for (QAbstractButton *button : w.bgViewMain->findChildren<QAbstractButton *>())
        column << button->text();
    EXPECT_TRUE(column.contains(QStringLiteral("数据备份")));
    EXPECT_TRUE(column.contains(QStringLiteral("数据还原")));
    ASSERT_EQ(w.bgViewMain->tabCount(), 1);
    EXPECT_EQ(w.bgViewMain->tabButton(0)->text(), QStringLiteral("新手使用指南"));
    // page() returns a QWidget pointer, so wbHelp is cast to compare the two pointers.
    EXPECT_EQ(w.bgViewMain->page(0), static_cast<QWidget *>(w.wbHelp));
    // The help browser points at the file copied into the test home above.
    EXPECT_EQ(w.wbHelp->LocationURL(), home.file(QStringLiteral("Custom/help.mht")));
    EXPECT_TRUE(w.wbHelp->toPlainText().contains(QStringLiteral("新手使用指南")));
    // The page under it stays what the active tab says.
    EXPECT_EQ(w.pcMain->currentIndex(), w.rbnMain->currentIndex());
}

// The panel is laid out from the tools' table: each tool stands on the line the learner knows it on, the
// eraser's diameter and the text size beside their tools, and the separators between the three groups.
TEST(CaptureToolPanelLayout, ToolsStandOnTheirLinesTopToBottom)
{
    // The panel is built alone, without the main window, so only its own layout decides where each
    // tool stands.
    CaptureToolPanel panel;
    panel.resize(panel.sizeHint());
    // Sizing the panel to its hint and activating the layout places the buttons now, without
    // showing the panel.
    panel.layout()->activate();
    // QMap keeps its keys sorted. The outer map therefore runs top to bottom, and each inner map
    // yields its tags left to right. Buttons that share a y value form one line.
    QMap<int, QMap<int, int>> lines; // top -> left -> tag
    for (int tag = 0; tag < CaptureToolPanel::ToolCount; ++tag)
        lines[panel.button(tag)->y()][panel.button(tag)->x()] = tag;
    QList<QList<int>> shown;
    QList<int> tops;
    for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
        shown.append(line.value().values());
        tops.append(line.key());
    }
    // Each inner list is one line, read left to right. {8, 25} puts tool 25 to the right of tool 8
    // on one line. The lone {18} and {24} lines are where the spin boxes stand beside their tools.
    const QList<QList<int>> expected = {{0, 2},   {1, 3},   {4, 5},   {6, 7},       {8, 25}, {9, 10, 11}, {12, 13},
                                        {14, 15}, {16, 17}, {18},     {19, 20}, {21, 22, 23}, {24}};
    ASSERT_EQ(shown, expected);

    // Tool 18 gets the eraser diameter and tool 24 the text size. Each spin box must share its
    // tool's vertical centre and start to the right of it.
    for (const auto &[spin, tag] : {std::pair{panel.spinEdtRubberWidth, 18}, std::pair{panel.spinEdtFontSize, 24}}) {
        EXPECT_EQ(spin->geometry().center().y(), panel.button(tag)->geometry().center().y()) << tag;
        EXPECT_GT(spin->x(), panel.button(tag)->geometry().right()) << tag;
    }
    QList<int> separators;
    // Only frames drawn as horizontal lines count as separators, and the panel must have exactly
    // two.
    for (const QFrame *frame : panel.findChildren<QFrame *>()) {
        if (frame->frameShape() == QFrame::HLine)
            separators.append(frame->y());
    }
    std::sort(separators.begin(), separators.end());
    ASSERT_EQ(separators.size(), 2);
    // The first stands apart from the lines above it by an empty line, the second does not.
    EXPECT_GT(separators[0] - tops[5], separators[1] - tops[9] + (tops[1] - tops[0]) / 2);
    EXPECT_LT(separators[0], tops[6]);
    EXPECT_GT(separators[1], tops[9]);
    EXPECT_LT(separators[1], tops[10]);
}

// The shared handlers tell their commands apart by these numbers: a wrong one would capture in the wrong
// mode, play all items instead of the checked ones, or load the wrong skin.
TEST_F(MainWindowTest, CommandsCarryTheNumbersTheirSharedHandlersReadThemBy)
{
    TfrmZorventMain &w = open();
    // Paired commands share a handler and differ only in the number: the checked-items command
    // carries 1 and the all-items command carries 0. The four skin buttons are numbered 0 to 3 in
    // the order blue, silver, black, caramel.
    const QList<QPair<QObject *, int>> tagged = {
        {w.actCapture_TiMu, 0}, {w.actCapture_Annex, 1}, {w.actCapture_CTiMu, 2}, {w.actCapture_Replace_CurImg, 3},
        {w.actExport_Sel, 1}, {w.actExport_All, 0}, {w.listPage->actPlay_Sel, 1}, {w.listPage->actPlay_All, 0},
        {w.listPage->actJiHua_SaveSel, 1}, {w.listPage->actJiHua_SaveAll, 0},
        {w.listPage->actBatch_ChangeKeyWords, 1}, {w.listPage->actBatch_ChangeMuLu, 0},
        {w.listPage->actBatch_Delete, 2}, {w.listPage->actAll_Sel, 1}, {w.listPage->actAll_UnSel, 0},
        {w.actOpen_Add, 0}, {w.actOpen_New, 1}, {w.btnBlue, 0}, {w.btnSilver, 1}, {w.btnBlack, 2}, {w.btnCaramel, 3},
    };
    for (const auto &[command, tag] : tagged)
        EXPECT_EQ(Tag(command), tag) << command->objectName().toStdString();
    ASSERT_EQ(w.lnkButtons.size(), 7);
    // The seven link buttons carry 0 to 6 in the order of lnkButtons.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Tag(w.lnkButtons[i]), i);
    for (int i = 0; i < CaptureToolPanel::ToolCount; ++i)
        EXPECT_EQ(Tag(w.layoutCtrlCaptureTool->button(i)), i);
    // The texts of tools 15 and 18 pin those indexes to the fill and eraser tools, with their
    // spaces as they appear on screen.
    EXPECT_EQ(w.layoutCtrlCaptureTool->button(15)->text(), QStringLiteral("填    充"));
    EXPECT_EQ(w.layoutCtrlCaptureTool->button(18)->text(), QStringLiteral("橡    皮"));

    const QList<QPair<QAction *, QString>> keys = {{w.actExport_Sel, "Ctrl+E"}, {w.actExport_All, "Ctrl+Alt+E"},
                                                   {w.listPage->actPlay_Sel, "Ctrl+W"},
                                                   {w.listPage->actPlay_All, "Ctrl+Alt+W"},
                                                   {w.listPage->actBatch_Save, "Ctrl+S"}};
    // Each listed action's shortcut is compared as a QKeySequence, so the check does not depend on
    // how the key is spelled.
    for (const auto &[action, key] : keys)
        EXPECT_EQ(action->shortcut(), QKeySequence(key)) << key.toStdString();
    // The capture actions name the default keys and have none of their own: the global hot keys run them.
    EXPECT_TRUE(w.actCapture_TiMu->shortcut().isEmpty());
}

TEST_F(MainWindowTest, ClosingAsksOnlyWhileItemsAreBeingEdited)
{
    const struct {
        int tabs;
        int answer;
        bool closes;
    } cases[] = {{0, Prompts::IdNo, true}, {2, Prompts::IdNo, false}, {1, Prompts::IdYes, true}};
    for (const auto &c : cases) {
        TfrmZorventMain &w = open();
        for (int i = 0; i < c.tabs; ++i)
            w.myCapture->CreateCaptureItem(QString());
        w.pcCapture->setCurrentIndex(0);
        prompts.shown.clear();
        // prompts records each question shown and answers the next yes/no question from this list.
        prompts.yesNoAnswers = {c.answer};
        // close() reports whether the window actually closed.
        EXPECT_EQ(w.close(), c.closes) << c.tabs;
        EXPECT_EQ(prompts.shown.size(), c.tabs > 0 ? 1 : 0) << c.tabs;
        if (c.tabs > 0) {
            EXPECT_EQ(prompts.shown.value(0).text, QStringLiteral("仍有题目处于编辑状态，是否确定退出？"));
        }
        if (!c.closes) {
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.pcCapture->count(), c.tabs);
            // When the window stays, its edit tabs and the chosen tab are untouched.
            EXPECT_EQ(w.pcCapture->currentIndex(), 0);
        }
        // The window is destroyed before the next case opens a new one.
        destroy();
    }
}

TEST_F(MainWindowTest, WithoutAUsableLayoutFileTheWindowKeepsItsDesignedLayout)
{
    // A static array is used because QByteArray::fromRawData below keeps pointing at these bytes
    // instead of copying them.
    static const char notALayout[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe garbage";
    // The first case leaves the file out entirely, because the loop writes nothing on its first
    // pass. The others are an empty file, a file whose values do not parse or are not taken, and
    // bytes that are not a layout file at all.
    const QByteArray files[] = {
        QByteArray(), // none at all
        "",
        "[bandViewTiMuListTopic]\nWidth=abc\nPosition.ColIndex=\n[spinEdtRubberWidth]\nValue=0\n"
        "[spinEdtFontSize]\nValue=9999\n[barItemMiniMainForm]\nEditValue=yes\n",
        QByteArray::fromRawData(notALayout, sizeof notALayout - 1),
    };
    // This is the column order as the window is designed, left to right.
    const QStringList designedOrder = {"bandViewTiMuListTiMuID", "bandViewTiMuListMuLuID", "grdColXH", "grdColPreview",
                                       "grdColSel", "bandViewTiMuListlevel_TiMu", "bandViewTiMuListRiQi",
                                       "bandViewTiMuListTopic", "bandViewTiMuListKeywords", "bandViewTiMuListBeiZhu",
                                       "grdColOperate"};
    bool first = true;
    for (const QByteArray &content : files) {
        if (!first)
            WriteFileBytes(layoutFile(), content);
        first = false;
        // As built, before the list shares out the width of the window.
        window = std::make_unique<TfrmZorventMain>();
        TfrmZorventMain &w = *window;
        // 159, 117 and 20 are the designed widths, read before any show lets the grid share out
        // the window's width.
        EXPECT_EQ(column("bandViewTiMuListTopic")->width(), 159);
        EXPECT_EQ(column("bandViewTiMuListKeywords")->width(), 117);
        EXPECT_EQ(column("grdColXH")->width(), 20);
        EXPECT_EQ(columnOrder(), designedOrder);
        EXPECT_FALSE(column("bandViewTiMuListTiMuID")->isVisible());
        EXPECT_EQ(w.layoutCtrlCaptureTool->spinEdtRubberWidth->value(), 3);
        EXPECT_EQ(w.layoutCtrlCaptureTool->spinEdtFontSize->value(), 16);
        EXPECT_TRUE(w.barItemMiniMainForm->isChecked());
        EXPECT_FALSE(w.barItemShowEverytime->isChecked());
        // A broken or unreadable layout file is passed over without any question to the user.
        EXPECT_TRUE(prompts.shown.isEmpty());
        destroy();
    }
}

TEST_F(MainWindowTest, TheLayoutSurvivesARestart)
{
    QList<int> widths;
    QStringList order;
    {
        TfrmZorventMain &w = open();
        column("bandViewTiMuListTopic")->setWidth(233);
        column("grdColOperate")->setWidth(90);
        // The keywords before the title, the date last.
        w.grdTiLuList->setVisualIndex(column("bandViewTiMuListKeywords"),
                                      w.grdTiLuList->visualIndex(column("bandViewTiMuListTopic")));
        // Moving the date to the last visual index, the column count minus one, puts it at the far
        // right.
        w.grdTiLuList->setVisualIndex(column("bandViewTiMuListRiQi"), w.grdTiLuList->columns().size() - 1);
        w.layoutCtrlCaptureTool->spinEdtRubberWidth->setValue(7);
        w.layoutCtrlCaptureTool->spinEdtFontSize->setValue(30);
        w.barItemMiniMainForm->setChecked(false);
        w.barItemShowEverytime->setChecked(true);
        widths = columnWidths();
        order = columnOrder();
    }
    // These checks confirm both moves took effect, so the comparison after the restart is a real
    // test.
    ASSERT_LT(order.indexOf(QStringLiteral("bandViewTiMuListKeywords")), order.indexOf(QStringLiteral("bandViewTiMuListTopic")));
    ASSERT_EQ(order.last(), QStringLiteral("bandViewTiMuListRiQi"));
    destroy();

    // Read back as the window is built, before it shares out its width again.
    window = std::make_unique<TfrmZorventMain>();
    TfrmZorventMain &w = *window;
    // The new window is never shown, so the widths compared are the ones read from the layout
    // file.
    EXPECT_EQ(columnWidths(), widths);
    EXPECT_EQ(columnOrder(), order);
    EXPECT_EQ(w.layoutCtrlCaptureTool->spinEdtRubberWidth->value(), 7);
    EXPECT_EQ(w.layoutCtrlCaptureTool->spinEdtFontSize->value(), 30);
    EXPECT_FALSE(w.barItemMiniMainForm->isChecked());
    EXPECT_TRUE(w.barItemShowEverytime->isChecked());
}

// The learner changes the list with the mouse: a header edge dragged, a column dragged to another place.
TEST_F(MainWindowTest, ColumnsDraggedInTheHeaderComeBackAfterARestart)
{
    QList<int> widths;
    QStringList order;
    {
        TfrmZorventMain &w = open();
        // The window is resized and its events run, so the header has laid out its sections before
        // they are dragged.
        w.resize(1280, 800);
        QApplication::processEvents();
        QHeaderView *header = w.grdTiLuList->header();
        const int topic = column("bandViewTiMuListTopic")->index();
        // Dragging a header edge is modelled as resizing the title section by 80 pixels.
        header->resizeSection(topic, header->sectionSize(topic) + 80);
        const int keywords = column("bandViewTiMuListKeywords")->index();
        // moveSection works in visual positions. Keywords moves to the place of the selection
        // column, and that column shifts right, which the assertion below checks.
        header->moveSection(header->visualIndex(keywords), header->visualIndex(column("grdColSel")->index()));
        widths = columnWidths();
        order = columnOrder();
        ASSERT_LT(order.indexOf(QStringLiteral("bandViewTiMuListKeywords")), order.indexOf(QStringLiteral("grdColSel")));
    }
    destroy();

    // The restart is built unshown, so both lists come from the file, not from sharing out a
    // window's width.
    window = std::make_unique<TfrmZorventMain>();
    EXPECT_EQ(columnWidths(), widths);
    EXPECT_EQ(columnOrder(), order);
}

// The navigation's and the content's tabs tell the list page which page shows: the category and plan
// pages start with nothing checked, and the item view is the pop-up of "预览" only while the list shows.
TEST_F(MainWindowTest, NavigationAndContentTabsTellTheListPage)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
    // The plan's IDS is empty. The test only needs a plan that can be checked.
    RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('p1','期中复习','2013-03-07','')"));
    TfrmZorventMain &w = open();
    // Checking all of them on both pages gives exactly one checked entry on each, as the two
    // asserts confirm.
    w.listPage->Sel_AllFenLei(1);
    w.fraJiHuaMain->Sel_All(1);
    ASSERT_EQ(w.listPage->GetSelFenLeiIDs(1, false).size(), 1);
    ASSERT_EQ(w.fraJiHuaMain->GetSelIDs().size(), 1);
    // Showing tsMulti_FenLei_MuLu clears the list page's checks but leaves the plan frame's checks
    // alone.
    w.pcNav->setCurrentWidget(w.tsMulti_FenLei_MuLu);
    EXPECT_TRUE(w.listPage->GetSelFenLeiIDs(1, false).isEmpty());
    EXPECT_EQ(w.fraJiHuaMain->GetSelIDs().size(), 1);
    // Showing tsJiHua clears the plan frame's checks in turn.
    w.pcNav->setCurrentWidget(w.tsJiHua);
    EXPECT_TRUE(w.fraJiHuaMain->GetSelIDs().isEmpty());

    // The preview column's pop-up follows pcNeiRong: richEdtTiMu while tsDisp_List shows, none
    // while tsDisp_Single shows, and richEdtTiMu again on return.
    EXPECT_EQ(column("grdColPreview")->popupWidget(), static_cast<QWidget *>(w.richEdtTiMu));
    w.pcNeiRong->setCurrentWidget(w.tsDisp_Single);
    EXPECT_EQ(column("grdColPreview")->popupWidget(), nullptr);
    w.pcNeiRong->setCurrentWidget(w.tsDisp_List);
    EXPECT_EQ(column("grdColPreview")->popupWidget(), static_cast<QWidget *>(w.richEdtTiMu));
}

TEST_F(MainWindowTest, TheWindowReturnsToTheLastCategoryAndNode)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
    addCategory(QStringLiteral("c2"), QStringLiteral("语文"));
    addNode(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("代数"));
    addNode(QStringLiteral("n2"), QStringLiteral("c2"), QStringLiteral("古文"));
    addNode(QStringLiteral("n3"), QStringLiteral("c2"), QStringLiteral("诗词"));
    // n3 holds t1 and t2, and n2 holds t3. Loading the stored node n3 must therefore give 2 rows,
    // not 1 and not 3.
    addItem(QStringLiteral("t1"), QStringLiteral("n3"), QStringLiteral("静夜思"));
    addItem(QStringLiteral("t2"), QStringLiteral("n3"), QStringLiteral("春晓"));
    addItem(QStringLiteral("t3"), QStringLiteral("n2"), QStringLiteral("出师表"));
    IniOptions->setConstCurFenLeiID(QStringLiteral("c2"));
    // The stored category c2 and node n3 are set before the window is built. The window reads them
    // while it opens.
    IniOptions->setConstCurMuLuID(QStringLiteral("n3"));

    TfrmZorventMain &w = open();
    EXPECT_EQ(w.fraNav_Main->CurFenLeiID(), QStringLiteral("c2"));
    EXPECT_EQ(w.fraNav_Main->CurMuLuID(), QStringLiteral("n3"));
    // Both the query and the grid's model hold exactly n3's two items.
    EXPECT_EQ(dmMain->qryModule->RecordCount(), 2);
    EXPECT_EQ(w.grdTiLuList->model()->recordCount(), 2);
    EXPECT_TRUE(prompts.shown.isEmpty());

    // Closing keeps the node the learner went to.
    w.fraNav_Main->setCurMuLuID(QStringLiteral("n2"));
    destroy();
    // The node current when the window was destroyed is stored, in place of the n3 it opened with.
    EXPECT_EQ(IniOptions->ConstCurMuLuID(), QStringLiteral("n2"));
}

// The plan tab lists every plan unchecked, and the checked plans' items reach the window's list.
TEST_F(MainWindowTest, ThePlanTabListsThePlansUncheckedAndLoadsTheirItemsIntoTheList)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
    addNode(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("代数"));
    for (const char *item : {"t1", "t2", "t3"})
        addItem(QString::fromLatin1(item), QStringLiteral("n1"), QString::fromLatin1(item));
    // The doubled quotes inside the SQL literal store IDS as 't1','t3', so p1 holds t1 and t3 and
    // p2 holds t2.
    RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('p1','期中复习','2013-03-07','''t1'',''t3''')"));
    RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('p2','期末复习','2013-06-07','''t2''')"));

    TfrmZorventMain &w = open();
    EXPECT_EQ(w.fraJiHuaMain->parentWidget(), w.tsJiHua);
    ASSERT_TRUE(dmMain->qryJiHua->Active());
    EXPECT_EQ(dmMain->qryJiHua->RecordCount(), 2);
    // Both plans are listed, and none is checked yet.
    EXPECT_TRUE(w.fraJiHuaMain->GetSelIDs().isEmpty());

    // p1 is made the current row before the plan page shows.
    dmMain->qryJiHua->Locate(QStringLiteral("JiHuaID"), QStringLiteral("p1"));
    w.pcNav->setCurrentWidget(w.tsJiHua);
    // Sel_All(1) checks both plans, so loading their items gives t1 and t3 from p1 plus t2 from
    // p2, three rows in all.
    w.fraJiHuaMain->Sel_All(1);
    w.fraJiHuaMain->GetData_JiHua();
    EXPECT_EQ(w.grdTiLuList->model()->recordCount(), 3);
}

TEST_F(MainWindowTest, AStoredCategoryOrNodeThatIsGoneIsPassedOverInSilence)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
    addNode(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("代数"));
    const struct {
        const char *category;
        const char *node;
        const char *shownCategory;
    } cases[] = {{"gone", "n1", ""}, {"c1", "gone", "c1"}};
    for (const auto &c : cases) {
        IniOptions->setConstCurFenLeiID(QString::fromLatin1(c.category));
        IniOptions->setConstCurMuLuID(QString::fromLatin1(c.node));
        TfrmZorventMain &w = open();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.fraNav_Main->CurFenLeiID(), QString::fromLatin1(c.shownCategory)) << c.category;
        if (QString::fromLatin1(c.shownCategory) == QLatin1String("c1")) {
            EXPECT_EQ(w.fraNav_Main->CurMuLuID(), QStringLiteral("n1"));
        }
        // Neither case asks the user anything, and the window still opens.
        EXPECT_TRUE(prompts.shown.isEmpty()) << c.category;
        destroy();
        // qryJieGou is shared through dmMain, so it is closed after each case. The next window
        // then starts with it inactive again.
        dmMain->qryJieGou->Close();
    }
}

// Without a catalogue loaded there is no current node to keep: the one kept from before stays, instead of
// being wiped out.
TEST_F(MainWindowTest, ANodeThatCannotBeReadAtCloseLeavesTheStoredNodeAlone)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
    IniOptions->setConstCurMuLuID(QStringLiteral("n-kept"));
    // SetUp stored no category, so no catalogue is loaded and qryJieGou stays inactive.
    open();
    ASSERT_FALSE(dmMain->qryJieGou->Active());
    destroy();
    // With no readable node, destroying the window leaves the stored n-kept untouched.
    EXPECT_EQ(IniOptions->ConstCurMuLuID(), QStringLiteral("n-kept"));

    // A category whose catalogue is empty: no node either.
    IniOptions->setConstCurFenLeiID(QStringLiteral("c1"));
    // c1 has no nodes, so its catalogue opens active but empty, and there is still no node to
    // store.
    open();
    ASSERT_TRUE(dmMain->qryJieGou->Active());
    ASSERT_TRUE(dmMain->qryJieGou->IsEmpty());
    destroy();
    EXPECT_EQ(IniOptions->ConstCurMuLuID(), QStringLiteral("n-kept"));
}

// What the learner typed into a cell of the list reaches the database when the window closes, also when the
// question before closing keeps the window open.
TEST_F(MainWindowTest, AnEditPendingInTheListIsPostedBeforeClosing)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
    addNode(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("代数"));
    addItem(QStringLiteral("t1"), QStringLiteral("n1"), QStringLiteral("旧标题"));
    IniOptions->setConstCurFenLeiID(QStringLiteral("c1"));
    IniOptions->setConstCurMuLuID(QStringLiteral("n1"));

    // The pending edit must be saved both when the answer No keeps the window open and when Yes
    // closes it.
    for (int answer : {Prompts::IdNo, Prompts::IdYes}) {
        TfrmZorventMain &w = open();
        // An open edit tab makes close() ask its question. The single list row is t1.
        w.myCapture->CreateCaptureItem(QString());
        ASSERT_EQ(w.grdTiLuList->model()->recordCount(), 1);
        QTableView *view = w.grdTiLuList->tableView();
        view->edit(w.grdTiLuList->model()->index(0, column("bandViewTiMuListTopic")->index()));
        QLineEdit *editor = nullptr;
        // Of the line edits in the viewport, the visible one is taken as the open cell editor.
        for (QLineEdit *e : view->viewport()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                editor = e;
        }
        ASSERT_NE(editor, nullptr);
        // Each round types different text, so the second round's check can only pass on a new
        // write.
        const QString typed = answer == Prompts::IdNo ? QStringLiteral("新标题") : QStringLiteral("再改的标题");
        editor->setText(typed);
        prompts.yesNoAnswers = {answer};
        // close() is called without checking its result, because the saved title is checked either
        // way.
        w.close();
        EXPECT_EQ(scalar(QStringLiteral("select Topic from TiMu where TiMuID='t1'")).toString(), typed);
        destroy();
    }
}

TEST_F(MainWindowTest, TheModeReturnsToNormalHoweverTheWorkEnds)
{
    TfrmZorventMain &w = open();
    EXPECT_EQ(w.myAppPattern, apNormal);
    TAppPattern seen = apNormal;
    // RunInPattern sets the mode only while the callback runs and puts apNormal back afterwards.
    w.RunInPattern(apZorvent, [&] { seen = w.myAppPattern; });
    EXPECT_EQ(seen, apZorvent);
    EXPECT_EQ(w.myAppPattern, apNormal);

    // A capture whose selection form closed without a picture never fires the event that ends its mode.
    w.RunInPattern(apNormal, [&] { w.myAppPattern = apCapture; });
    EXPECT_EQ(w.myAppPattern, apNormal);

    // The exception still reaches the caller, and the mode is back at apNormal all the same.
    EXPECT_THROW(w.RunInPattern(apZorvent, [] { throw std::runtime_error("播放失败"); }), std::runtime_error);
    EXPECT_EQ(w.myAppPattern, apNormal);
}

TEST_F(MainWindowTest, ComingBackFromTheTaskBarDoesNotLoadTheNavigationAgain)
{
    addCategory(QStringLiteral("c1"), QStringLiteral("数学"));
    addCategory(QStringLiteral("c2"), QStringLiteral("语文"));
    IniOptions->setConstCurFenLeiID(QStringLiteral("c1"));
    TfrmZorventMain &w = open();
    ASSERT_EQ(w.fraNav_Main->CurFenLeiID(), QStringLiteral("c1"));
    w.fraNav_Main->setCurFenLeiID(QStringLiteral("c2"));
    // The stored value is set back to c1. If the second show loaded the navigation again from
    // IniOptions, it would return to c1 and undo the move to c2.
    IniOptions->setConstCurFenLeiID(QStringLiteral("c1"));
    w.hide();
    w.show();
    // The wait lets the show's events run, which is when the navigation loads after the first
    // show.
    QTest::qWait(10);
    EXPECT_EQ(w.fraNav_Main->CurFenLeiID(), QStringLiteral("c2"));
}
