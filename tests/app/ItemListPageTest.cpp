// The list page: key lists in load order whatever shows, checks made by selecting, the categories, the
// batch commands with the catalogue picker and the question before deleting, the card's move by key, the
// item view, playing and editing.

#include "Contrast.h"
#include "DocumentLines.h"
#include "TextPicture.h"
#include "ItemDatabaseFixture.h"

#include "app/ItemListPage.h"
#include "app/uJiHua_Sel.h"
#include "app/uPlayContent.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "components/widgets/TdxSkinController.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/CardView.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TcxDBTreeList.h"
#include "platform/ChineseFonts.h"
#include "platform/PictureCodec.h"
#include "store/uIniOptions.h"
#include "store/uMuLu_Sel.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"
#include "texts/UDevExpressToChinese.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

class ItemListPageTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        ChineseFonts::installSubstitutes();
        UDevExpressToChinese();
        addCategory(QStringLiteral("C1"), QStringLiteral("语文"));
        addCategory(QStringLiteral("C2"), QStringLiteral("数学"));
        addNode(QStringLiteral("N1"), QStringLiteral("C1"), QStringLiteral("第一章"));
        addNode(QStringLiteral("N2"), QStringLiteral("C1"), QStringLiteral("第二章"));
        addNode(QStringLiteral("N3"), QStringLiteral("C1"), QStringLiteral("空的一节"));
        addNode(QStringLiteral("M1"), QStringLiteral("C2"), QStringLiteral("函数"));
        // Keys out of title order, so load order, title order and key order differ.
        const char *titles[] = {"静夜思", "春晓", "登鹳雀楼", "江雪", "咏鹅", "悯农", "相思", "鹿柴", "竹里馆", "杂诗"};
        for (int i = 0; i < 10; ++i)
            addItem(QStringLiteral("T%1").arg(9 - i), QStringLiteral("N1"), QString::fromUtf8(titles[i]));
        addItem(QStringLiteral("U1"), QStringLiteral("N2"), QStringLiteral("望庐山瀑布"));
        addItem(QStringLiteral("U2"), QStringLiteral("N2"), QStringLiteral("赠汪伦"));
        addItem(QStringLiteral("V1"), QStringLiteral("M1"), QStringLiteral("一次函数"));
        dmMain->qryFenLei->Open();

        window = std::make_unique<QWidget>();
        nav = new TfraNav(window.get());
        nav->Init(true);
        ItemListPage::Host host;
        host.navigation = [this] { return nav; };
        captureTabs = new QTabWidget(window.get());
        capture = new TCapture(captureTabs, static_cast<CaptureSource *>(nullptr), window.get());
        host.captureList = [this] { return capture; };
        host.showCapturePage = [this] { calls.append(QStringLiteral("capture page")); };
        host.showListPage = [this] { calls.append(QStringLiteral("list page")); };
        host.setPlaying = [this](bool on) { calls.append(on ? QStringLiteral("playing") : QStringLiteral("normal")); };
        page = new ItemListPage(window.get(), host);
        pages = new QStackedWidget(window.get());
        pages->addWidget(page->cardSingle);
        pages->addWidget(page->grdTiLuList);
        pages->setCurrentIndex(1);
        // As the list page has them: the navigation on tabs at the left, the card and the list at the right.
        navPages = new QTabWidget(window.get());
        navPages->setTabPosition(QTabWidget::South);
        navPages->addTab(nav, QStringLiteral("目录导航"));
        navPages->addTab(page->grdFenLei, QStringLiteral("分类导航"));
        navPages->setFixedWidth(260);
        auto *layout = new QHBoxLayout(window.get());
        layout->addWidget(navPages);
        layout->addWidget(pages, 1);
        window->resize(1200, 600);
        window->show();
        nav->setCurFenLeiID(QStringLiteral("C1"));
        settle();
        ASSERT_EQ(listed(), keysOf({"T9", "T8", "T7", "T6", "T5", "T4", "T3", "T2", "T1", "T0"}));
        calls.clear();
        prompts.shown.clear();
    }

    void TearDown() override
    {
        window.reset();
        ItemDatabaseTest::TearDown();
    }

    static QStringList keysOf(std::initializer_list<const char *> keys)
    {
        QStringList list;
        for (const char *key : keys)
            list.append(QString::fromUtf8(key));
        return list;
    }
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static int count(const QString &where) { return scalar(QStringLiteral("select count(*) from ") + where).toInt(); }

    // Keys of the list's loaded rows, in load order.
    QStringList listed() const { return page->GetSelTiMuIDs(0, false); }
    QStringList shown() const
    {
        QStringList keys;
        const GridModel *model = page->grdTiLuList->model();
        for (int row = 0; row < model->displayedCount(); ++row)
            keys.append(model->value(model->sourceRow(row), page->bandViewTiMuListTiMuID).toString());
        return keys;
    }
    int displayRowOf(const QString &key) const
    {
        const GridModel *model = page->grdTiLuList->model();
        for (int row = 0; row < model->recordCount(); ++row)
            if (model->value(row, page->bandViewTiMuListTiMuID).toString() == key)
                return model->displayRow(row);
        return -1;
    }
    void click(DataGrid *grid, int displayRow, const GridColumn *column, Qt::KeyboardModifiers modifiers = {})
    {
        QTableView *view = grid->tableView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(grid->model()->index(displayRow, column->index())).center());
    }
    void check(const QString &key) { click(page->grdTiLuList, displayRowOf(key), page->grdColSel); }
    QStringList cardLines() const { return DocumentLines(page->richEdtTiMu->document()); }
    QString position() const { return page->cardSingle->positionField()->text(); }

    // Runs `act` on the catalogue picker once it is open.
    static void onPicker(const std::function<void(TfrmMuLu_Sel *)> &act)
    {
        QTimer::singleShot(0, [act] {
            ASSERT_NE(frmMuLu_Sel, nullptr) << "the picker did not open";
            act(frmMuLu_Sel);
        });
    }
    static void pickNode(const QString &node)
    {
        onPicker([node](TfrmMuLu_Sel *picker) {
            picker->fraNav_Sel->setCurMuLuID(node);
            settle(); // the picker's frame loads the node's items into the shared list
            picker->btnOKClick();
        });
    }

    std::unique_ptr<QWidget> window;
    TfraNav *nav = nullptr;
    ItemListPage *page = nullptr;
    QStackedWidget *pages = nullptr;
    QTabWidget *navPages = nullptr;
    QTabWidget *captureTabs = nullptr;
    TCapture *capture = nullptr;
    QStringList calls;

    // Keys and titles of the items open on the capture page, in tab order.
    QStringList openItems() const
    {
        QStringList items;
        for (int i = 0; i < capture->ItemCount(); ++i)
            items.append(capture->GetItem(i)->ID() + QLatin1Char(' ') + capture->GetItem(i)->Topic());
        return items;
    }
};

// The filter row narrows what shows; every key list still takes all loaded rows in load order, and "*"
// numbers only the rows shown.
TEST_F(ItemListPageTest, KeyListsTakeEveryLoadedRowInLoadOrder)
{
    page->grdTiLuList->model()->sortBy(page->bandViewTiMuListTopic, Qt::DescendingOrder);
    page->grdTiLuList->setFilterRowText(page->bandViewTiMuListTopic, QStringLiteral("%思"));
    ASSERT_EQ(shown(), keysOf({"T3", "T9"}));
    EXPECT_EQ(page->grdTiLuList->model()->displayText(0, page->grdColXH), QStringLiteral("1"));
    EXPECT_EQ(page->grdTiLuList->model()->displayText(1, page->grdColXH), QStringLiteral("2"));
    EXPECT_EQ(listed(), keysOf({"T9", "T8", "T7", "T6", "T5", "T4", "T3", "T2", "T1", "T0"}));
    EXPECT_EQ(page->GetSelTiMuIDs(0, true).first(), QStringLiteral("'T9'"));

    check("T3");
    check("T9");
    page->grdTiLuList->model()->clearFilter();
    check("T0");
    EXPECT_EQ(page->GetSelTiMuIDs(1, false), keysOf({"T9", "T3", "T0"}));
    EXPECT_EQ(page->GetSelTiMuIDs(1, true), keysOf({"'T9'", "'T3'", "'T0'"}));
    click(page->grdTiLuList, displayRowOf("T3"), page->grdColSel);
    EXPECT_EQ(page->GetSelTiMuIDs(1, false), keysOf({"T9", "T0"})) << "unchecked again: value 0";
}

// Selecting several rows replaces the checks by exactly the selected rows; one selected row leaves them.
TEST_F(ItemListPageTest, SelectingRowsReplacesTheChecks)
{
    check("T0");
    click(page->grdTiLuList, 2, page->bandViewTiMuListTopic);
    EXPECT_EQ(page->GetSelTiMuIDs(1, false), keysOf({"T0"}));
    click(page->grdTiLuList, 4, page->bandViewTiMuListTopic, Qt::ShiftModifier);
    EXPECT_EQ(page->GetSelTiMuIDs(1, false), keysOf({"T7", "T6", "T5"}));
    click(page->grdTiLuList, 8, page->bandViewTiMuListRiQi, Qt::ControlModifier);
    EXPECT_EQ(page->GetSelTiMuIDs(1, false), keysOf({"T7", "T6", "T5", "T1"}));

    page->actAll_Sel->trigger();
    EXPECT_EQ(page->GetSelTiMuIDs(1, false), listed());
    page->actAll_UnSel->trigger();
    EXPECT_TRUE(page->GetSelTiMuIDs(1, false).isEmpty());
    EXPECT_EQ(calls, QStringList({"list page", "list page"}));

    // Checks live in the grid: a reload forgets them.
    page->actAll_Sel->trigger();
    page->RefreshList();
    EXPECT_TRUE(page->GetSelTiMuIDs(1, false).isEmpty());
}

TEST_F(ItemListPageTest, CategoriesLoadTheItemsOfTheirWholeCatalogues)
{
    navPages->setCurrentIndex(1);
    DataGrid *grid = page->grdFenLei;
    ASSERT_EQ(grid->model()->recordCount(), 2);
    click(grid, 0, page->grdColNav_Sel);
    EXPECT_EQ(listed().size(), 12) << "every node of 语文";
    click(grid, 1, page->grdColNav_Sel);
    EXPECT_EQ(listed().size(), 13);
    EXPECT_EQ(page->GetSelFenLeiIDs(1, true), QStringList({"'C1'", "'C2'"}));
    click(grid, 0, page->grdColNav_Sel);
    click(grid, 1, page->grdColNav_Sel);
    EXPECT_TRUE(listed().isEmpty());

    // Two rows selected: exactly those checked, and loaded.
    click(grid, 1, page->tbViewFenLeiMingCheng);
    click(grid, 0, page->tbViewFenLeiMingCheng, Qt::ControlModifier);
    EXPECT_EQ(page->GetSelFenLeiIDs(1, false), QStringList({"C1", "C2"}));
    EXPECT_EQ(listed().size(), 13);
    EXPECT_TRUE(calls.contains(QStringLiteral("list page")));

    // A click on the "#" header unchecks all and empties the list.
    const QHeaderView *header = grid->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(page->grdColNav_Sel->index()) + 4, 5));
    EXPECT_TRUE(page->GetSelFenLeiIDs(1, false).isEmpty());
    EXPECT_TRUE(listed().isEmpty());

    // Changing to the category page unchecks the categories and leaves the list.
    page->actNav_SelAll->trigger();
    EXPECT_EQ(listed().size(), 13);
    page->pcNavChange(1);
    EXPECT_TRUE(page->GetSelFenLeiIDs(1, false).isEmpty());
    EXPECT_EQ(listed().size(), 13);
}

// The batch commands work on the checked items, taken before any dialog opens; with none checked they do
// nothing at all. Afterwards the list comes from the catalogue tree again, also after a cancelled dialog.
TEST_F(ItemListPageTest, BatchCommandsChangeTheCheckedItemsOnly)
{
    for (const int tag : {0, 1, 2})
        page->BatchChange(tag);
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_TRUE(prompts.inputPrompts.isEmpty());

    // Keywords: exactly the typed text; an empty answer changes nothing.
    for (const char *key : {"T8", "T4", "T1"})
        check(QString::fromUtf8(key));
    prompts.inputAnswers = {{true, QStringLiteral("唐诗'五言")}};
    page->actBatch_ChangeKeyWords->trigger();
    EXPECT_EQ(prompts.inputPrompts, QStringList({"输入窗口|请输出自定义关键字"}));
    EXPECT_EQ(count(QStringLiteral("TiMu where Keywords = '唐诗''五言'")), 3);
    EXPECT_EQ(count(QStringLiteral("TiMu where Keywords = '唐诗''五言' and TiMuID in ('T8','T4','T1')")), 3);
    EXPECT_TRUE(page->GetSelTiMuIDs(1, false).isEmpty()) << "reloaded from the tree";
    for (const char *key : {"T8", "T4"})
        check(QString::fromUtf8(key));
    prompts.inputAnswers = {{true, QString()}};
    page->actBatch_ChangeKeyWords->trigger();
    EXPECT_EQ(count(QStringLiteral("TiMu where Keywords = '唐诗''五言'")), 3);
    EXPECT_TRUE(page->GetSelTiMuIDs(1, false).isEmpty()) << "reloaded after the empty answer too";

    // Move: the picker loads the chosen node's items into the list while it is open; the checked keys
    // were taken before.
    for (const char *key : {"T7", "T6", "T0"})
        check(QString::fromUtf8(key));
    pickNode(QStringLiteral("N2"));
    page->actBatch_ChangeMuLu->trigger();
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N2'")), 5);
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N2' and TiMuID in ('T7','T6','T0')")), 3);
    EXPECT_EQ(listed(), keysOf({"T7", "T6", "T0", "U1", "U2"})) << "the tree's node, which the picker chose";

    // Delete asks first, naming the count; No keeps the items and the checks.
    page->Sel_AllTiMu(1);
    prompts.yesNoAnswers = {Prompts::IdNo, Prompts::IdYes};
    page->actBatch_Delete->trigger();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("是否确认要删除所选的5条内容?"));
    EXPECT_EQ(prompts.shown[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N2'")), 5);
    EXPECT_EQ(page->GetSelTiMuIDs(1, false).size(), 5);
    page->actBatch_Delete->trigger();
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N2'")), 0);
    EXPECT_EQ(count(QStringLiteral("TiMu")), 8);
    EXPECT_TRUE(listed().isEmpty());
}

// The card's "更换目录" moves the item on the card by its key, whatever the picker loads into the list:
// never the first item of the chosen node, never a new row in an empty node.
TEST_F(ItemListPageTest, CardMovesTheShownItemByItsKey)
{
    pages->setCurrentIndex(0);
    page->pcNeiRongChange(0);
    page->cardSingle->nextAction()->trigger();
    page->cardSingle->nextAction()->trigger();
    settle();
    ASSERT_EQ(page->grdTiLuList->focusedSourceRow(), 2); // T7
    EXPECT_EQ(cardLines().first(), QStringLiteral("标题：登鹳雀楼"));

    pickNode(QStringLiteral("N2"));
    page->actCardMoveTo->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select MuLuID from TiMu where TiMuID = 'T7'")).toString(), QStringLiteral("N2"));
    EXPECT_EQ(scalar(QStringLiteral("select MuLuID from TiMu where TiMuID = 'U1'")).toString(), QStringLiteral("N2"));
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N1'")), 9);
    settle();
    EXPECT_EQ(listed(), keysOf({"T7", "U1", "U2"}));
    EXPECT_EQ(dmMain->qryModule->FieldByName(QStringLiteral("TiMuID")).AsString(), QStringLiteral("T7"));
    EXPECT_EQ(cardLines().first(), QStringLiteral("标题：登鹳雀楼")) << "the card stays on the moved item";

    // Into an empty node: the item moves, and no other row appears.
    pickNode(QStringLiteral("N3"));
    page->actCardMoveTo->trigger();
    EXPECT_EQ(count(QStringLiteral("TiMu")), 13);
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N3'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select MuLuID from TiMu where TiMuID = 'T7'")).toString(), QStringLiteral("N3"));

    // Cancelled: nothing moves.
    onPicker([](TfrmMuLu_Sel *picker) { picker->btnCancelClick(); });
    page->actCardMoveTo->trigger();
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N3'")), 1);
}

// The card shows the focused item and where it stands; an empty list reads 0 of 0 and a blank view.
TEST_F(ItemListPageTest, CardShowsTheFocusedItemAndAnEmptyList)
{
    pages->setCurrentIndex(0);
    page->pcNeiRongChange(0);
    settle();
    EXPECT_EQ(cardLines().first(), QStringLiteral("标题：静夜思"));
    EXPECT_EQ(position(), QStringLiteral("共打开10条内容，当前为第1条"));
    for (int i = 0; i < 12; ++i)
        page->cardSingle->nextAction()->trigger();
    settle();
    EXPECT_EQ(cardLines().first(), QStringLiteral("标题：杂诗"));
    EXPECT_EQ(position(), QStringLiteral("共打开10条内容，当前为第10条"));

    page->actCardDelete->trigger(); // answered No
    EXPECT_EQ(listed().size(), 10);
    prompts.yesNoAnswers = {Prompts::IdYes};
    page->actCardDelete->trigger();
    EXPECT_EQ(prompts.shown.last().text, QStringLiteral("是否确认要删除当前记录?"));
    settle();
    EXPECT_EQ(listed().size(), 9);
    EXPECT_EQ(count(QStringLiteral("TiMu where TiMuID = 'T0'")), 0);
    EXPECT_EQ(position(), QStringLiteral("共打开9条内容，当前为第9条"));
    EXPECT_EQ(cardLines().first(), QStringLiteral("标题：竹里馆"));

    nav->setCurMuLuID(QStringLiteral("N3"));
    settle();
    EXPECT_EQ(position(), QStringLiteral("共打开0条内容，当前为第0条"));
    EXPECT_EQ(cardLines(), QStringList({""}));
}

// "Go!" shows the row's item in a pop-up of the item view, which comes back to the card afterwards; on
// the card page the column has no pop-up.
TEST_F(ItemListPageTest, PreviewPopupShowsTheRowsItem)
{
    QTableView *view = page->grdTiLuList->tableView();
    const QRect cell = view->visualRect(page->grdTiLuList->model()->index(3, page->grdColPreview->index()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 3, cell.center().y()));
    QWidget *popup = page->grdTiLuList->popupWindow();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), QSize(600, 380));
    EXPECT_EQ(page->richEdtTiMu->window(), popup);
    EXPECT_EQ(cardLines().first(), QStringLiteral("标题：江雪"));
    popup->close();
    EXPECT_EQ(page->richEdtTiMu->parentWidget(), page->cardSingle);

    page->pcNeiRongChange(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 3, cell.center().y()));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ItemListPageTest, RowButtonsAndEditingOpenItemsOnTheCapturePage)
{
    const GridModel *model = page->grdTiLuList->model();
    QTableView *view = page->grdTiLuList->tableView();
    const QRect cell = view->visualRect(model->index(4, page->grdColOperate->index()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 4, cell.center().y()));
    EXPECT_EQ(openItems(), QStringList({"T5 咏鹅"}));
    EXPECT_EQ(calls, QStringList({"capture page"}));

    prompts.yesNoAnswers = {Prompts::IdYes};
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_EQ(prompts.shown.last().text, QStringLiteral("是否确认要删除当前记录?"));
    EXPECT_EQ(count(QStringLiteral("TiMu where TiMuID = 'T5'")), 0);
    EXPECT_EQ(listed().size(), 9);

    calls.clear();
    prompts.shown.clear();
    page->actBatch_Edit->trigger();
    EXPECT_TRUE(calls.isEmpty()) << "nothing checked";
    check("T1");
    check("T8");
    page->actBatch_Edit->trigger();
    EXPECT_EQ(calls, QStringList({"capture page"}));
    EXPECT_EQ(openItems(), QStringList({"T5 咏鹅", "T8 春晓", "T1 竹里馆"}));
    EXPECT_TRUE(prompts.shown.isEmpty());

    // An item that has its tab already: the capture list's warning, and nothing loaded twice.
    page->actBatch_Edit->trigger();
    EXPECT_EQ(openItems().size(), 3);
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("该题目已经存在于编辑列表中！"));
}

// Play: a warning without keys; the player on the checked items in load order; the window's mode back to
// normal however the player ends.
TEST_F(ItemListPageTest, PlayRestoresTheModeWhateverHappens)
{
    page->actPlay_Sel->trigger();
    EXPECT_EQ(calls, QStringList({"playing", "normal"}));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("没有可播放的内容！"));

    check("T2");
    check("T6");
    calls.clear();
    QStringList played;
    QTimer::singleShot(0, [&] {
        auto *player = qobject_cast<TfrmPlayContent *>(QApplication::activeModalWidget());
        ASSERT_NE(player, nullptr);
        played = player->iids;
        calls.append(QStringLiteral("shown ") + player->CurID());
        player->close();
    });
    page->actPlay_Sel->trigger();
    EXPECT_EQ(played, keysOf({"T6", "T2"}));
    EXPECT_EQ(calls, QStringList({"playing", "shown T6", "normal"}));

    // An item the player cannot read, and its report fails too: the mode still goes back.
    struct FailingPrompts : ScriptedPrompts {
        int messageBox(const QString &, const QString &, Icon, Buttons) override { throw std::runtime_error("gone"); }
    } failing;
    RunSQL(QStringLiteral("drop table TuPian"));
    calls.clear();
    EXPECT_THROW(page->PlayItems(0), std::runtime_error);
    // Straight to the handler: an exception unwinding through QAction::activate leaks Qt's own guard.
    EXPECT_THROW(page->playExecute(0), std::runtime_error);
    EXPECT_EQ(calls, QStringList({"playing", "normal"}));
}

// Saving to a plan: a warning without keys; the chosen plan keeps its items and gets the new ones after
// them, each once.
TEST_F(ItemListPageTest, SaveToPlanAppendsTheNewItemsToTheChosenPlan)
{
    RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('P1','期中','2024-05-01','''T9'',''T6''')"));
    RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('P2','期末','2024-06-01','')"));
    page->actJiHua_SaveSel->trigger();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("没有可保存的内容！"));

    const auto choose = [](const QString &plan, bool ok) {
        QTimer::singleShot(0, [plan, ok] {
            ASSERT_NE(frmJiHua_Sel, nullptr) << "the chooser did not open";
            dmMain->qryJiHua->Locate(QStringLiteral("JiHuaID"), plan);
            (ok ? frmJiHua_Sel->btnOK : frmJiHua_Sel->btnCancel)->click();
        });
    };
    check("T2");
    check("T6");
    choose(QStringLiteral("P1"), false);
    page->actJiHua_SaveSel->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select IDS from JiHua where JiHuaID='P1'")).toString(), QStringLiteral("'T9','T6'"));
    choose(QStringLiteral("P1"), true);
    page->actJiHua_SaveSel->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select IDS from JiHua where JiHuaID='P1'")).toString(),
              QStringLiteral("'T9','T6','T2'"));

    // All listed items, in load order, whatever is checked.
    choose(QStringLiteral("P2"), true);
    page->actJiHua_SaveAll->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select IDS from JiHua where JiHuaID='P2'")).toString(),
              QStringLiteral("'T9','T8','T7','T6','T5','T4','T3','T2','T1','T0'"));
}

// "保存更改" writes what is typed into a cell, editor still open.
TEST_F(ItemListPageTest, SaveChangesWritesTheOpenCell)
{
    QTableView *view = page->grdTiLuList->tableView();
    click(page->grdTiLuList, 1, page->bandViewTiMuListKeywords);
    QTest::keyClick(view, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : view->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    page->actBatch_Save->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select Keywords from TiMu where TiMuID = 'T8'")).toString(), QStringLiteral("abc"));
}

// The list and the card in every skin: texts and marks readable against what they are drawn on, every
// caption whole, the position on the card whole. Set ZORVENT_LOOK_DIR to keep the pictures.
TEST_F(ItemListPageTest, ListAndCardInEverySkin)
{
    const QString saveTo = qEnvironmentVariable("ZORVENT_LOOK_DIR");
    const QStringList lines = TextPicture::pageLines(QStringLiteral("床前明月光，疑是地上霜。举头望明月，低头思故乡。"),
                                                     QSize(900, 300));
    addPicture(QStringLiteral("P1"), QStringLiteral("T9"), 0,
               PictureCodec::encodePng(TextPicture::render(lines, QSize(900, 300))));
    RunSQL(QStringLiteral("update TiMu set Keywords='唐诗,五言', NeiRong='李白的五言绝句。' where TiMuID='T9'"));
    page->RefreshList();
    page->grdTiLuList->setFilterRowText(page->bandViewTiMuListRiQi, QStringLiteral("2013%"));
    page->grdTiLuList->model()->sortBy(page->bandViewTiMuListTopic, Qt::AscendingOrder);
    page->grdTiLuList->model()->setValues(page->grdColSel, {0, 2, 5}, 1);
    page->grdTiLuList->setFocusedDisplayRow(page->grdTiLuList->model()->displayRow(0));

    const QString savedStyle = QApplication::style()->name();
    const QPalette savedPalette = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(savedStyle);
        QApplication::setPalette(savedPalette);
    });
    const QStringList skins = QDir(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom")).entryList({"*.skinres"}, QDir::Files);
    ASSERT_EQ(skins.size(), 4);
    for (const QString &skin : skins) {
        SCOPED_TRACE(skin.toStdString());
        dmMain->skinMain->LoadFromFile(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/") + skin);
        dmMain->skinMain->setUseSkins(true);
        window->resize(1280, 600);
        for (const int shownPage : {1, 0}) {
            pages->setCurrentIndex(shownPage);
            page->pcNeiRongChange(shownPage);
            settle();
            const QPalette palette = page->grdTiLuList->tableView()->palette();
            EXPECT_GE(Contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)), 4.5);
            EXPECT_GE(Contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)), 3.0);
            EXPECT_GE(Contrast(palette.color(QPalette::ButtonText), palette.color(QPalette::Button)), 4.5);
            EXPECT_GE(Contrast(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Base)), 2.5);
            if (shownPage == 1) {
                const QHeaderView *header = page->grdTiLuList->header();
                for (GridColumn *column : page->grdTiLuList->columns()) {
                    if (!column->isVisible())
                        continue;
                    const int room = header->sectionSize(column->index()) - 8 - (column->isFilterable() ? 16 : 0);
                    EXPECT_LE(header->fontMetrics().horizontalAdvance(column->caption()), room)
                        << column->caption().toStdString() << " is cut";
                }
            } else {
                const QLineEdit *info = page->cardSingle->positionField();
                EXPECT_LE(info->fontMetrics().horizontalAdvance(info->text()), info->contentsRect().width() - 4);
                EXPECT_EQ(cardLines().first(), QStringLiteral("标题：静夜思"));
            }
            // The list with the categories beside it, the card with the catalogue.
            navPages->setCurrentIndex(shownPage);
            settle();
            const auto keep = [&](QWidget *shot, const char *what) {
                if (saveTo.isEmpty())
                    return;
                const QString name = QStringLiteral("%1-%2-x%3.png")
                                         .arg(QFileInfo(skin).baseName(), QString::fromLatin1(what))
                                         .arg(window->devicePixelRatioF());
                shot->grab().save(QDir(saveTo).filePath(name));
            };
            keep(window.get(), shownPage == 1 ? "list" : "card");
            if (shownPage == 1) {
                // The pop-ups: the item behind "Go!", and a header's value list.
                page->grdTiLuList->showPopup(page->grdColPreview);
                settle();
                keep(page->grdTiLuList->popupWindow(), "preview");
                EXPECT_EQ(cardLines().first(), QStringLiteral("标题：静夜思"));
                page->grdTiLuList->popupWindow()->close();
                const QHeaderView *header = page->grdTiLuList->header();
                const int topic = page->bandViewTiMuListTopic->index();
                QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(header->sectionViewportPosition(topic) + header->sectionSize(topic) - 8, 8));
                QWidget *values = QApplication::activePopupWidget();
                ASSERT_NE(values, nullptr);
                keep(values, "values");
                values->close();
            }
        }
    }
}

} // namespace
