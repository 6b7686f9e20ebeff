// Review plans: the plan frame over the shared plan query, the items of the checked plans in the item
// list, adding items to a plan, and the plan chooser.

#include "DialogChecks.h"
#include "ItemDatabaseFixture.h"
#include "ModalDialogs.h"
#include "QtPrinters.h"

#include "app/uJiHua_Sel.h"
#include "app/ufraJiHua.h"
#include "components/db/CheckColumnModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

class JiHuaTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        addCategory(QStringLiteral("C1"), QStringLiteral("语文"));
        addNode(QStringLiteral("N1"), QStringLiteral("C1"), QStringLiteral("第一章"));
        for (const char *item : {"T1", "T2", "T3", "T4", "T'5"})
            addItem(QString::fromUtf8(item), QStringLiteral("N1"), QString::fromUtf8(item));
        // Newest first: P3, P2, P1.
        addPlan(QStringLiteral("P1"), QStringLiteral("第一周"), QStringLiteral("2024-01-01"), QStringLiteral("'T1','T2'"));
        addPlan(QStringLiteral("P2"), QStringLiteral("第二周"), QStringLiteral("2024-01-08"), QStringLiteral("'T2','T3'"));
        addPlan(QStringLiteral("P3"), QStringLiteral("空计划"), QStringLiteral("2024-01-15"), QString());
        dmMain->qryJiHua->Open();
        ReOpenQuery(dmMain->qryModule, QStringLiteral("select * from TiMu where TiMuID = 'T4'"));
    }

    static void addPlan(const QString &id, const QString &name, const QString &date, const QString &ids)
    {
        RunSQL(FormatSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values(%s,%s,%s,%s)"),
                         {id, name, date, ids}));
    }

    // A frame as the main window sets it up: created, initialised with every plan unchecked, shown.
    static std::unique_ptr<TfraJiHua> makeFrame()
    {
        auto frame = std::make_unique<TfraJiHua>();
        frame->Init();
        frame->Sel_All(0);
        frame->resize(300, 300);
        frame->show();
        return frame;
    }

    static int rowOf(const QString &plan)
    {
        const int key = dmMain->qryJiHua->FieldIndex(QStringLiteral("JiHuaID"));
        for (int row = 0; row < dmMain->qryJiHua->RecordCount(); ++row) {
            if (dmMain->qryJiHua->cell(row, key).toString() == plan)
                return row;
        }
        return -1;
    }

    // The item keys in the item list, in its order.
    static QStringList listedItems()
    {
        QStringList keys;
        TUniQuery *items = dmMain->qryModule;
        const int key = items->FieldIndex(QStringLiteral("TiMuID"));
        for (int row = 0; row < items->RecordCount(); ++row)
            keys.append(items->cell(row, key).toString());
        return keys;
    }

    static QStringList sorted(QStringList keys)
    {
        keys.sort();
        return keys;
    }

    // The plans whose boxes are checked, by key.
    static QStringList checkedPlans(const TfraJiHua &frame)
    {
        QStringList keys;
        for (const QString &quoted : frame.GetSelIDs())
            keys.append(quoted.mid(1, quoted.size() - 2));
        return keys;
    }

    static void clickRow(TfraJiHua &frame, const QString &plan, Qt::KeyboardModifiers modifiers = {})
    {
        QTableView *grid = frame.tbViewJiHua;
        const QModelIndex cell = grid->model()->index(rowOf(plan), frame.columnOf(QStringLiteral("MingCheng")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell).center());
    }

    static void clickCheckBox(TfraJiHua &frame, const QString &plan)
    {
        QTableView *grid = frame.tbViewJiHua;
        const QModelIndex cell = grid->model()->index(rowOf(plan), TfraJiHua::grdColJiHua_Sel);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }

    static QStringList itemsOfPlan(const QString &plan)
    {
        return {scalar(FormatSQL(QStringLiteral("select IDS from JiHua where JiHuaID = %s"), {plan})).toString()};
    }
};

} // namespace

TEST_F(JiHuaTest, TheGridShowsThePlansNewestFirstWithTheDesignedColumnsAndCommands)
{
    auto frame = makeFrame();
    QTableView *grid = frame->tbViewJiHua;
    QStringList shown;
    for (int visual = 0; visual < grid->model()->columnCount(); ++visual) {
        const int column = grid->horizontalHeader()->logicalIndex(visual);
        if (!grid->isColumnHidden(column))
            shown.append(grid->model()->headerData(column, Qt::Horizontal).toString());
    }
    EXPECT_EQ(shown, QStringList({"#", "计划名称", "创建日期"}));
    EXPECT_EQ(grid->columnWidth(TfraJiHua::grdColJiHua_Sel), 23);
    EXPECT_EQ(grid->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The visible columns fill the grid's width.
    const int name = frame->columnOf(QStringLiteral("MingCheng"));
    const int date = frame->columnOf(QStringLiteral("RiQi"));
    EXPECT_EQ(23 + grid->columnWidth(name) + grid->columnWidth(date), grid->viewport()->width());
    EXPECT_GT(grid->columnWidth(name), grid->columnWidth(date));

    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names.append(grid->model()->index(row, name).data().toString());
    EXPECT_EQ(names, QStringList({"空计划", "第二周", "第一周"}));
    EXPECT_EQ(grid->model()->index(0, date).data().toString(), QStringLiteral("2024-01-15"));
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, TfraJiHua::grdColJiHua_Sel)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    EXPECT_EQ(frame->btnCreatePlan->text(), QStringLiteral("创建"));
    EXPECT_EQ(frame->btnJiHua_Del->text(), QStringLiteral("删除"));
    EXPECT_EQ(frame->btnJiHua_Rename->text(), QStringLiteral("重命名"));
    QStringList menu;
    for (QAction *action : frame->pmJiHua->actions())
        menu.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(menu, QStringList({"全选", "不选", "-", "创建", "删除", "重命名"}));
}

TEST_F(JiHuaTest, TheCheckedPlansListTheUnionOfTheirItems)
{
    auto frame = makeFrame();
    const struct {
        QStringList checked;
        QStringList items;
    } cases[] = {
        {{"P1"}, {"T1", "T2"}},
        // T2 is in both: listed once.
        {{"P1", "P2"}, {"T1", "T2", "T3"}},
        {{"P3"}, {}},
        {{"P2", "P3"}, {"T2", "T3"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.checked.join(QLatin1Char(',')).toStdString());
        frame->Sel_All(0);
        for (const QString &plan : c.checked)
            frame->tbViewJiHuaModel->setCheckValue(rowOf(plan), 1);
        frame->GetData_JiHua();
        EXPECT_EQ(sorted(listedItems()), c.items);
        // Even empty, the list has the item columns.
        EXPECT_EQ(dmMain->qryModule->FieldIndex(QStringLiteral("Topic")), 4);
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(JiHuaTest, AHandEditedItemListCanNeitherBreakNorWidenTheStatement)
{
    // Quotes, blanks, empty entries, bare keys and SQL pieces, as a hand or another program may leave them.
    RunSQL(FormatSQL(QStringLiteral("update JiHua set IDS = %s where JiHuaID = 'P3'"),
                     {QStringLiteral(" 'T1' ,,T3 ,'T''5','x'') or 1=1 --',x') or ('1'='1,'); delete from TiMu; --")}));
    auto frame = makeFrame();
    frame->tbViewJiHuaModel->setCheckValue(rowOf(QStringLiteral("P3")), 1);
    frame->GetData_JiHua();
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(sorted(listedItems()), QStringList({"T'5", "T1", "T3"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), 5);
}

TEST_F(JiHuaTest, TheHeaderAndTheMenuCheckAllOrNoneAndReload)
{
    auto frame = makeFrame();
    frame->actSel_All->trigger();
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P3", "P2", "P1"}));
    EXPECT_EQ(sorted(listedItems()), QStringList({"T1", "T2", "T3"}));

    QTableView *grid = frame->tbViewJiHua;
    const QRect header = QRect(grid->horizontalHeader()->sectionViewportPosition(TfraJiHua::grdColJiHua_Sel), 0,
                               grid->columnWidth(TfraJiHua::grdColJiHua_Sel), grid->horizontalHeader()->height());
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_TRUE(checkedPlans(*frame).isEmpty());
    EXPECT_TRUE(listedItems().isEmpty());
    EXPECT_TRUE(dmMain->qryModule->Active());

    frame->actSel_All->trigger();
    frame->actUnSel_All->trigger();
    EXPECT_TRUE(checkedPlans(*frame).isEmpty());
    EXPECT_TRUE(listedItems().isEmpty());
}

TEST_F(JiHuaTest, SelectingSeveralPlansChecksExactlyThoseButOneClickChecksNothing)
{
    auto frame = makeFrame();
    frame->tbViewJiHuaModel->setCheckValue(rowOf(QStringLiteral("P3")), 1);
    QSignalSpy reloads(dmMain->qryModule, &TUniQuery::dataReset);

    clickRow(*frame, QStringLiteral("P1"));
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P3"}));
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(listedItems(), QStringList({"T4"}));
    // The clicked plan is the current one of the shared query.
    EXPECT_EQ(frame->CurJiHuaID(), QStringLiteral("P1"));

    clickRow(*frame, QStringLiteral("P2"), Qt::ControlModifier);
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P2", "P1"}));
    EXPECT_EQ(sorted(listedItems()), QStringList({"T1", "T2", "T3"}));

    clickRow(*frame, QStringLiteral("P3"), Qt::ShiftModifier);
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P3", "P2", "P1"}));

    // Back to one selected row: the checks stay as they were.
    clickRow(*frame, QStringLiteral("P2"));
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P3", "P2", "P1"}));
}

TEST_F(JiHuaTest, TickingABoxReloadsAtOnce)
{
    auto frame = makeFrame();
    clickCheckBox(*frame, QStringLiteral("P2"));
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P2"}));
    EXPECT_EQ(sorted(listedItems()), QStringList({"T2", "T3"}));
    clickCheckBox(*frame, QStringLiteral("P1"));
    EXPECT_EQ(sorted(listedItems()), QStringList({"T1", "T2", "T3"}));
    clickCheckBox(*frame, QStringLiteral("P2"));
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P1"}));
    EXPECT_EQ(sorted(listedItems()), QStringList({"T1", "T2"}));
}

TEST_F(JiHuaTest, ANewPlanIsStoredUncheckedDatedTodayWithoutItems)
{
    auto frame = makeFrame();
    frame->actSel_All->trigger();

    prompts.inputAnswers = {{false, QStringLiteral("取消了")}, {true, QString()}};
    frame->actJiHua_Create->trigger();
    frame->actJiHua_Create->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from JiHua")).toInt(), 3);

    prompts.inputPrompts.clear();
    prompts.inputAnswers = {{true, QStringLiteral("第一周")}};
    frame->actJiHua_Create->trigger();
    EXPECT_EQ(prompts.inputPrompts, QStringList({"请输入计划名称|名称"}));
    // The same name twice is accepted.
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from JiHua where MingCheng = '第一周'")).toInt(), 2);
    const QString key = frame->CurJiHuaID();
    EXPECT_EQ(key.size(), 30);
    const auto stored = OpenSQL(FormatSQL(QStringLiteral("select RiQi, IDS from JiHua where JiHuaID = %s"), {key}));
    EXPECT_EQ(stored->Fields(0).AsString(), GetDateStr());
    EXPECT_EQ(stored->Fields(1).AsString(), QString());
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P3", "P2", "P1"}));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(JiHuaTest, RenamingTakesAnyNameForTheCurrentPlan)
{
    auto frame = makeFrame();
    clickRow(*frame, QStringLiteral("P2"));
    prompts.inputAnswers = {{true, QString()}, {true, QStringLiteral("第一周")}};
    frame->actJiHua_Rename->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from JiHua where JiHuaID = 'P2'")).toString(), QStringLiteral("第二周"));
    frame->actJiHua_Rename->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from JiHua where JiHuaID = 'P2'")).toString(), QStringLiteral("第一周"));
    EXPECT_EQ(prompts.inputPrompts, QStringList({"请输入计划名称|名称", "请输入计划名称|名称"}));

    // Without plans there is nothing to ask for.
    RunSQL(QStringLiteral("delete from JiHua"));
    ReOpenQuery(dmMain->qryJiHua, dmMain->qryJiHua->SQL());
    prompts.inputPrompts.clear();
    frame->actJiHua_Rename->trigger();
    EXPECT_TRUE(prompts.inputPrompts.isEmpty());
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(JiHuaTest, DeletingAsksFirstAndTheOtherPlansKeepTheirChecks)
{
    auto frame = makeFrame();
    frame->tbViewJiHuaModel->setCheckValue(rowOf(QStringLiteral("P1")), 1);
    frame->tbViewJiHuaModel->setCheckValue(rowOf(QStringLiteral("P3")), 1);
    clickRow(*frame, QStringLiteral("P2"));
    QSignalSpy reloads(dmMain->qryModule, &TUniQuery::dataReset);

    prompts.yesNoAnswers = {Prompts::IdNo, Prompts::IdYes};
    frame->actJiHua_Del->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from JiHua")).toInt(), 3);
    frame->actJiHua_Del->trigger();
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[1].text, QStringLiteral("是否确认要删除当前记录?"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from JiHua where JiHuaID = 'P2'")).toInt(), 0);
    EXPECT_EQ(checkedPlans(*frame), QStringList({"P3", "P1"}));
    EXPECT_EQ(reloads.count(), 0);

    // With no plans left it asks nothing.
    RunSQL(QStringLiteral("delete from JiHua"));
    ReOpenQuery(dmMain->qryJiHua, dmMain->qryJiHua->SQL());
    prompts.shown.clear();
    frame->actJiHua_Del->trigger();
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(JiHuaTest, EachFrameHasItsOwnChecksButAllShareTheCurrentPlanAndLoseChecksOnReopen)
{
    auto main = makeFrame();
    auto other = makeFrame();
    main->tbViewJiHuaModel->setCheckValue(rowOf(QStringLiteral("P1")), 1);
    EXPECT_TRUE(checkedPlans(*other).isEmpty());

    clickRow(*other, QStringLiteral("P2"));
    EXPECT_EQ(main->CurJiHuaID(), QStringLiteral("P2"));
    EXPECT_EQ(main->tbViewJiHua->currentIndex().row(), rowOf(QStringLiteral("P2")));

    // A plan made in one frame shows in the other, unchecked, while the checks there stay.
    prompts.inputAnswers = {{true, QStringLiteral("新计划")}};
    other->actJiHua_Create->trigger();
    EXPECT_EQ(main->tbViewJiHua->model()->rowCount(), 4);
    EXPECT_EQ(checkedPlans(*main), QStringList({"P1"}));

    ReOpenQuery(dmMain->qryJiHua, dmMain->qryJiHua->SQL());
    EXPECT_TRUE(checkedPlans(*main).isEmpty());
}

TEST_F(JiHuaTest, AddingItemsKeepsThePlansOrderAndAddsEachNewItemOnceAtTheEnd)
{
    auto frame = makeFrame();
    const struct {
        const char *plan;
        QStringList added;
        bool found;
        const char *ids;
    } cases[] = {
        {"P1", {"T2", "T3", "t1", "T4", "T3"}, true, "'T1','T2','T3','T4'"},
        {"P3", {}, true, ""},
        {"P3", {"T'5"}, true, "'T''5'"},
        {"nope", {"T1"}, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plan);
        EXPECT_EQ(AddToJiHua(QString::fromUtf8(c.plan), c.added), c.found);
        if (c.found) {
            EXPECT_EQ(itemsOfPlan(QString::fromUtf8(c.plan)), QStringList({QString::fromUtf8(c.ids)}));
            EXPECT_EQ(frame->CurJiHuaID(), QString::fromUtf8(c.plan));
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from JiHua")).toInt(), 3);

    // The plan lists what was added.
    frame->Sel_All(0);
    frame->tbViewJiHuaModel->setCheckValue(rowOf(QStringLiteral("P1")), 1);
    frame->tbViewJiHuaModel->setCheckValue(rowOf(QStringLiteral("P3")), 1);
    frame->GetData_JiHua();
    EXPECT_EQ(sorted(listedItems()), QStringList({"T'5", "T1", "T2", "T3", "T4"}));
}

namespace {

class JiHuaSelTest : public JiHuaTest
{
protected:
    // SelectJiHuaID with `act` run on the open chooser.
    static QString select(const std::function<void(TfrmJiHua_Sel *)> &act)
    {
        return WhileShown(frmJiHua_Sel, act, [] { return SelectJiHuaID(); });
    }
};

} // namespace

TEST_F(JiHuaSelTest, LooksAsDesignedWithoutTheCheckColumnAndShowsTheCurrentPlanChosen)
{
    dmMain->qryJiHua->Locate(QStringLiteral("JiHuaID"), QStringLiteral("P2"));
    TfrmJiHua_Sel dialog;
    ExpectPickerLook(dialog, QStringLiteral("复习计划选择"), QSize(402, 352), dialog.pnl1, dialog.btnOK, dialog.btnCancel);
    dialog.show();
    QTableView *grid = dialog.fraJiHua1->tbViewJiHua;
    EXPECT_TRUE(grid->isColumnHidden(TfraJiHua::grdColJiHua_Sel));
    const int name = grid->columnWidth(dialog.fraJiHua1->columnOf(QStringLiteral("MingCheng")));
    const int date = grid->columnWidth(dialog.fraJiHua1->columnOf(QStringLiteral("RiQi")));
    EXPECT_EQ(name + date, grid->viewport()->width());
    EXPECT_NEAR(double(name) / date, 164.0 / 66.0, 0.05);
    const QModelIndexList chosen = grid->selectionModel()->selectedRows(dialog.fraJiHua1->columnOf(QStringLiteral("MingCheng")));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].row(), rowOf(QStringLiteral("P2")));
}

TEST_F(JiHuaSelTest, OkGivesTheFocusedPlanAndCancelOrTheCloseBoxNothing)
{
    const std::function<void(TfrmJiHua_Sel *)> endings[] = {
        [](TfrmJiHua_Sel *dialog) { dialog->btnOK->click(); },
        [](TfrmJiHua_Sel *dialog) { dialog->btnCancel->click(); },
        [](TfrmJiHua_Sel *dialog) { dialog->close(); },
    };
    const QString expected[] = {QStringLiteral("P2"), QString(), QString()};
    for (int i = 0; i < 3; ++i) {
        const QString chosen = select([&](TfrmJiHua_Sel *dialog) {
            clickRow(*dialog->fraJiHua1, QStringLiteral("P2"));
            endings[i](dialog);
        });
        EXPECT_EQ(chosen, expected[i]) << i;
    }

    RunSQL(QStringLiteral("delete from JiHua"));
    ReOpenQuery(dmMain->qryJiHua, dmMain->qryJiHua->SQL());
    EXPECT_EQ(select([](TfrmJiHua_Sel *dialog) { dialog->btnOK->click(); }), QString());
}

TEST_F(JiHuaSelTest, TheChoosersFrameStillCreatesPlansAndReloadsTheItemList)
{
    auto main = makeFrame();
    prompts.inputAnswers = {{true, QStringLiteral("新计划")}};
    const QString chosen = select([](TfrmJiHua_Sel *dialog) {
        dialog->fraJiHua1->actJiHua_Create->trigger();
        clickRow(*dialog->fraJiHua1, QStringLiteral("P1"));
        clickRow(*dialog->fraJiHua1, QStringLiteral("P2"), Qt::ControlModifier);
        dialog->btnOK->click();
    });
    EXPECT_EQ(chosen, QStringLiteral("P2"));
    EXPECT_EQ(main->tbViewJiHua->model()->rowCount(), 4);
    EXPECT_EQ(sorted(listedItems()), QStringList({"T1", "T2", "T3"}));
    // The main frame's own checks were not touched.
    EXPECT_TRUE(checkedPlans(*main).isEmpty());
}
