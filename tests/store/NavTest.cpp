// The category and catalogue frame: its menu, categories, nodes, deletes with their cascades, the item
// list it loads, and the catalogue query it shares with other frames.

#include "NavFixture.h"
#include "NavSupport.h"

#include "components/db/DBTreeModel.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TcxDBTreeList.h"
#include "components/widgets/TcxLookupComboBox.h"
#include "store/ufraNav.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

const QString NoCategory = QStringLiteral("请先选择或创建一个分类！");
const QString AskDeleteNode = QStringLiteral("是否确认要删除当前记录?");
QString askDeleteNodeWith(int items, int pictures)
{
    return QStringLiteral("目录删除后，其包含的 %1 道题目及 %2 张图片也将全部删除，\r是否确认要删除当前记录?")
        .arg(items)
        .arg(pictures);
}
const QString AskDeleteCategory = QStringLiteral("分类删除后，其包含的目录及内容也将全部删除，\r确认要删除当前分类吗？");

QStringList menuCaptions(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *action : menu->actions())
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

QStringList shownTexts(const ScriptedPrompts &prompts)
{
    QStringList texts;
    for (const ScriptedPrompts::Shown &shown : prompts.shown)
        texts.append(shown.text);
    return texts;
}

} // namespace

TEST_F(NavTest, MenuButtonAndTreeAreSetUpAsTheHostAsks)
{
    addCategory(QStringLiteral("c"), QStringLiteral("语文"));
    addNode(QStringLiteral("n"), QStringLiteral("-1"), QStringLiteral("c"));
    reopenCategories();
    auto main = makeFrame(true);
    auto picker = makeFrame(false);

    EXPECT_EQ(menuCaptions(main->pmCreate),
              QStringList({"创建分类", "-", "新增（同级）目录", "新增下级目录", "-", "删除当前分类", "删除目录", "-",
                           "重命名分类", "重命名目录"}));
    EXPECT_EQ(main->btnOperateFenLei->text(), QStringLiteral("创建"));
    EXPECT_EQ(main->btnOperateFenLei->menu(), main->pmCreate);
    EXPECT_TRUE(main->treeLstMuLu->isHeaderHidden());
    EXPECT_TRUE(main->treeLstMuLu->MultiSelect());
    EXPECT_FALSE(picker->treeLstMuLu->MultiSelect());

    main->setCurFenLeiID(QStringLiteral("c"));
    const int nameColumn = dmMain->qryJieGou->FieldIndex(QStringLiteral("MuLu"));
    EXPECT_EQ(main->treeLstMuLu->FirstVisibleColumn(), nameColumn);
    EXPECT_EQ(main->treeLstMuLu->treePosition(), nameColumn) << "the tree's branches would not show";
    for (int c = 0; c < dmMain->qryJieGou->FieldCount(); ++c)
        EXPECT_EQ(main->treeLstMuLu->isColumnHidden(c), c != nameColumn) << c;
    EXPECT_EQ(NodeIndex(main->treeLstMuLu, QStringLiteral("n")).data().toString(), QStringLiteral("n"));
}

TEST_F(NavTest, NewCategoryRefusesOnlyAnExactDuplicateName)
{
    addCategory(QStringLiteral("k1"), QStringLiteral("Abc"));
    reopenCategories();
    auto frame = makeFrame(true);

    const struct {
        bool accepted;
        QString typed;
        bool created;
    } cases[] = {
        {true, QStringLiteral("Abc"), false}, {true, QStringLiteral("abc"), true},  {true, QStringLiteral("Abc "), true},
        {true, QStringLiteral(" Abc"), true}, {true, QString(), false},             {false, QStringLiteral("Xyz"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompts.shown.clear();
        prompts.inputPrompts.clear();
        prompts.inputAnswers = {{c.accepted, c.typed}};
        const QString before = frame->CurFenLeiID();
        const int categories = count(QStringLiteral("FenLei"));

        frame->actNew_FenLei->trigger();

        EXPECT_EQ(prompts.inputPrompts, QStringList({"创建分类|请根据您的年级、学期、学科创建一个分类："}));
        if (c.created) {
            EXPECT_TRUE(prompts.shown.isEmpty());
            EXPECT_EQ(count(QStringLiteral("FenLei")), categories + 1);
            const QString key = scalar(QStringLiteral("select FenLeiID from FenLei where MingCheng = '%1'").arg(c.typed))
                                    .toString();
            EXPECT_EQ(key.size(), 30);
            EXPECT_EQ(frame->CurFenLeiID(), key);
            EXPECT_EQ(frame->lookupFenLei->currentText(), c.typed);
            EXPECT_EQ(IniOptions->ConstCurFenLeiID(), key);
            EXPECT_TRUE(dmMain->qryJieGou->Active());
            EXPECT_TRUE(dmMain->qryJieGou->IsEmpty());
            EXPECT_TRUE(TreeShape(frame->treeLstMuLu).isEmpty());
        } else {
            EXPECT_EQ(count(QStringLiteral("FenLei")), categories);
            EXPECT_EQ(frame->CurFenLeiID(), before);
            if (c.typed == QLatin1String("Abc")) {
                ASSERT_EQ(prompts.shown.size(), 1);
                EXPECT_EQ(prompts.shown[0].text, QStringLiteral("已存在同名分类！"));
                EXPECT_EQ(prompts.shown[0].title, QStringLiteral("提示"));
                EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Warning);
            } else {
                EXPECT_TRUE(prompts.shown.isEmpty());
            }
        }
    }
}

TEST_F(NavTest, RenamingACategoryTakesAnyNameButNeedsACategory)
{
    addCategory(QStringLiteral("k1"), QStringLiteral("语文"));
    addCategory(QStringLiteral("k2"), QStringLiteral("数学"));
    reopenCategories();
    auto frame = makeFrame(true);

    prompts.inputAnswers = {{true, QStringLiteral("英语")}};
    frame->actFenLei_ReName->trigger();
    EXPECT_TRUE(prompts.inputPrompts.isEmpty()) << "asked without a category";

    frame->setCurFenLeiID(QStringLiteral("k1"));
    prompts.inputAnswers = {{true, QString()}};
    frame->actFenLei_ReName->trigger();
    EXPECT_EQ(prompts.inputPrompts, QStringList({"重命名分类|新名称"}));
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'k1'")).toString(), QStringLiteral("语文"));

    prompts.inputAnswers = {{true, QStringLiteral("数学")}};
    frame->actFenLei_ReName->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'k1'")).toString(), QStringLiteral("数学"));
    EXPECT_EQ(frame->lookupFenLei->currentText(), QStringLiteral("数学"));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(NavTest, NewNodesTakeTheirParentFromTheFocusedNodeAndAreStoredAtOnce)
{
    for (const char *category : {"c", "e0", "e1"})
        addCategory(QString::fromLatin1(category), QString::fromLatin1(category));
    addNode(QStringLiteral("top"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("child"), QStringLiteral("top"), QStringLiteral("c"));
    reopenCategories();
    auto frame = makeFrame(true);

    const struct {
        const char *category;
        const char *focus;
        int mode;
        const char *parent;
    } cases[] = {
        {"e0", nullptr, 0, "-1"}, {"e1", nullptr, 1, "-1"},      {"c", "top", 0, "-1"},
        {"c", "top", 1, "top"},   {"c", "child", 0, "top"}, {"c", "child", 1, "child"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + (c.focus ? c.focus : "") + "/" + std::to_string(c.mode));
        frame->GetMuLu(QString::fromLatin1(c.category));
        if (c.focus)
            frame->setCurMuLuID(QString::fromLatin1(c.focus));
        const int nodes = count(QStringLiteral("JieGou"));

        (c.mode == 0 ? frame->actNew_MuLu : frame->actNew_SubMuLu)->trigger();

        EXPECT_TRUE(prompts.shown.isEmpty()) << shownTexts(prompts).join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(count(QStringLiteral("JieGou")), nodes + 1);
        const QString key = frame->CurMuLuID();
        EXPECT_EQ(key.size(), 30);
        const auto row = OpenSQL(QStringLiteral("select PID, MuLu, FenLeiID from JieGou where MuLuID = '%1'").arg(key));
        ASSERT_EQ(row->RecordCount(), 1);
        EXPECT_EQ(row->Fields(0).AsString(), QString::fromLatin1(c.parent));
        EXPECT_EQ(row->Fields(1).AsString(), QString());
        EXPECT_EQ(row->Fields(2).AsString(), QString::fromLatin1(c.category));
        // The name editor is open on the new node.
        EXPECT_TRUE(frame->treeLstMuLu->IsEditing());
        EXPECT_NE(frame->treeLstMuLu->indexWidget(NodeIndex(frame->treeLstMuLu, key)), nullptr);
    }
}

TEST_F(NavTest, TheNameTypedIntoANewNodeIsStoredAndEscapeKeepsItEmpty)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));

    frame->actNew_MuLu->trigger();
    const QString named = frame->CurMuLuID();
    auto *editor = qobject_cast<QLineEdit *>(frame->treeLstMuLu->indexWidget(NodeIndex(frame->treeLstMuLu, named)));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("第一章"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(scalar(QStringLiteral("select MuLu from JieGou where MuLuID = '%1'").arg(named)).toString(),
              QStringLiteral("第一章"));
    EXPECT_EQ(NodeIndex(frame->treeLstMuLu, named).data().toString(), QStringLiteral("第一章"));

    frame->actNew_MuLu->trigger();
    const QString unnamed = frame->CurMuLuID();
    editor = qobject_cast<QLineEdit *>(frame->treeLstMuLu->indexWidget(NodeIndex(frame->treeLstMuLu, unnamed)));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("不要"));
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(count(QStringLiteral("JieGou where MuLuID = '%1' and ifnull(MuLu,'') = ''").arg(unnamed)), 1);

    // Renaming opens the same editor on the focused node.
    frame->setCurMuLuID(named);
    frame->actMuLu_ReName->trigger();
    EXPECT_NE(frame->treeLstMuLu->indexWidget(NodeIndex(frame->treeLstMuLu, named)), nullptr);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

// Closing the frame while a name is being typed keeps the name, handed over while the frame is whole
// (under the sanitizer build, a hand-over from the tree's own destruction is a call into a frame already
// half destroyed).
TEST_F(NavTest, ANameStillBeingTypedWhenTheFrameClosesIsStored)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    addNode(QStringLiteral("A"), QStringLiteral("-1"), QStringLiteral("c"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));
    frame->setCurMuLuID(QStringLiteral("A"));
    frame->actMuLu_ReName->trigger();
    auto *editor = qobject_cast<QLineEdit *>(frame->treeLstMuLu->indexWidget(NodeIndex(frame->treeLstMuLu, QStringLiteral("A"))));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("第二章"));

    frame.reset();
    settle();
    EXPECT_EQ(scalar(QStringLiteral("select MuLu from JieGou where MuLuID = 'A'")).toString(), QStringLiteral("第二章"));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(NavTest, ANodeNeedsALoadedCategory)
{
    auto frame = makeFrame(true);
    frame->actNew_MuLu->trigger();
    frame->actNew_SubMuLu->trigger();
    EXPECT_EQ(shownTexts(prompts), QStringList({NoCategory, NoCategory}));
    EXPECT_EQ(count(QStringLiteral("JieGou")), 0);
}

TEST_F(NavTest, DeletingANodeTakesItsSubtreeWithItsItemsInOneTransactionAfterOneYes)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    addNode(QStringLiteral("A"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("c"));
    addNode(QStringLiteral("A11"), QStringLiteral("A1"), QStringLiteral("c"));
    addNode(QStringLiteral("B"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("A2"), QStringLiteral("A"), QStringLiteral("c"));
    addItem(QStringLiteral("t11"), QStringLiteral("A11"));
    addPicture(QStringLiteral("p11"), QStringLiteral("t11"));
    addItem(QStringLiteral("tB"), QStringLiteral("B"));
    addPicture(QStringLiteral("pB"), QStringLiteral("tB"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));
    frame->setCurMuLuID(QStringLiteral("A"));

    prompts.yesNoAnswers = {Prompts::IdNo};
    frame->actMuLu_Del->trigger();
    EXPECT_EQ(count(QStringLiteral("JieGou")), 5);

    prompts.shown.clear();
    prompts.yesNoAnswers = {Prompts::IdYes};
    StatementTrace trace(dmMain->conMain->handle());
    frame->actMuLu_Del->trigger();

    ASSERT_EQ(shownTexts(prompts), QStringList({askDeleteNodeWith(1, 1)}));
    EXPECT_EQ(prompts.shown[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(count(QStringLiteral("JieGou")), 1);
    EXPECT_EQ(count(QStringLiteral("JieGou where MuLuID = 'B'")), 1);
    EXPECT_EQ(count(QStringLiteral("TiMu")), 1);
    EXPECT_EQ(count(QStringLiteral("TuPian")), 1);
    EXPECT_EQ(count(QStringLiteral("TiMu where TiMuID = 'tB'")), 1);
    EXPECT_EQ(TreeShape(frame->treeLstMuLu), QStringList({"B@"}));
    EXPECT_EQ(trace.statements.count(QStringLiteral("BEGIN IMMEDIATE")), 1);
    EXPECT_EQ(trace.statements.count(QStringLiteral("COMMIT")), 1);
    EXPECT_EQ(trace.statements.filter(QStringLiteral("DELETE FROM \"JieGou\"")).size(), 4);
}

// The cascade takes every item and picture below the node: the question says how many, counting neither
// the nodes beside it nor those of another category that name a node of the subtree as their parent.
TEST_F(NavTest, TheDeleteQuestionCountsTheItemsAndPicturesThatGoWithTheSubtree)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    addCategory(QStringLiteral("d"), QStringLiteral("d"));
    addNode(QStringLiteral("A"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("c"));
    addNode(QStringLiteral("A11"), QStringLiteral("A1"), QStringLiteral("c"));
    addNode(QStringLiteral("A2"), QStringLiteral("A"), QStringLiteral("c"));
    addNode(QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("c"));
    addNode(QStringLiteral("B"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("X"), QStringLiteral("A1"), QStringLiteral("d"));
    const struct {
        const char *item;
        const char *node;
        int pictures;
    } items[] = {{"tA", "A", 1}, {"t11a", "A11", 2}, {"t11b", "A11", 0}, {"t2", "A2", 0}, {"tB", "B", 1}, {"tX", "X", 3}};
    for (const auto &item : items) {
        addItem(QString::fromLatin1(item.item), QString::fromLatin1(item.node));
        for (int p = 0; p < item.pictures; ++p)
            addPicture(QStringLiteral("%1-%2").arg(QLatin1String(item.item)).arg(p), QString::fromLatin1(item.item));
    }
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));

    const struct {
        const char *node;
        QString question;
    } cases[] = {
        {"A", askDeleteNodeWith(4, 3)},
        {"A1", askDeleteNodeWith(2, 2)},
        {"A11", askDeleteNodeWith(2, 2)},
        {"A2", askDeleteNodeWith(1, 0)},
        {"B", askDeleteNodeWith(1, 1)},
        {"E", AskDeleteNode},
    };
    for (const auto &c : cases) {
        frame->setCurMuLuID(QString::fromLatin1(c.node));
        prompts.shown.clear();
        prompts.yesNoAnswers = {Prompts::IdNo};
        frame->actMuLu_Del->trigger();
        EXPECT_EQ(shownTexts(prompts), QStringList({c.question})) << c.node;
    }
    EXPECT_EQ(count(QStringLiteral("JieGou")), 7);
    EXPECT_EQ(count(QStringLiteral("TiMu")), 6);
}

TEST_F(NavTest, DeletingACategoryRemovesItsNodesByOneStatementThenItsRowAndShowsNothingOfIt)
{
    addCategory(QStringLiteral("k1"), QStringLiteral("语文"));
    addCategory(QStringLiteral("k2"), QStringLiteral("数学"));
    addNode(QStringLiteral("n1"), QStringLiteral("-1"), QStringLiteral("k1"));
    addNode(QStringLiteral("n2"), QStringLiteral("n1"), QStringLiteral("k1"));
    addNode(QStringLiteral("m1"), QStringLiteral("-1"), QStringLiteral("k2"));
    addItem(QStringLiteral("t1"), QStringLiteral("n1"));
    addPicture(QStringLiteral("p1"), QStringLiteral("t1"));
    addItem(QStringLiteral("u1"), QStringLiteral("m1"));
    reopenCategories();
    auto main = makeFrame(true);
    main->setCurFenLeiID(QStringLiteral("k1"));
    auto picker = makeFrame(false);
    picker->setCurFenLeiID(QStringLiteral("k1"));
    picker->GetData_CurMuLu();
    ASSERT_EQ(dmMain->qryModule->RecordCount(), 1);

    prompts.yesNoAnswers = {Prompts::IdNo};
    picker->actFenLei_Del->trigger();
    EXPECT_EQ(count(QStringLiteral("FenLei")), 2);
    EXPECT_EQ(count(QStringLiteral("JieGou")), 3);

    prompts.shown.clear();
    prompts.yesNoAnswers = {Prompts::IdYes};
    StatementTrace trace(dmMain->conMain->handle());
    picker->actFenLei_Del->trigger();

    EXPECT_EQ(shownTexts(prompts), QStringList({AskDeleteCategory}));
    const QStringList order = {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("Delete from JieGou where FenLeiID = 'k1'"),
                               QStringLiteral("DELETE FROM \"FenLei\" WHERE \"FenLeiID\"=?"), QStringLiteral("COMMIT")};
    qsizetype at = -1;
    for (const QString &statement : order) {
        const qsizetype next = trace.statements.indexOf(statement, at + 1);
        EXPECT_GT(next, at) << statement.toStdString() << " in " << trace.statements.join(" ; ").toStdString();
        at = next;
    }
    EXPECT_EQ(trace.statements.filter(QStringLiteral("JieGou")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("FenLei")), 1);
    EXPECT_EQ(count(QStringLiteral("JieGou")), 1);
    EXPECT_EQ(count(QStringLiteral("TiMu")), 1);
    EXPECT_EQ(count(QStringLiteral("TuPian")), 0);

    // Neither frame shows anything of it, and the item list no longer lists its items.
    for (TfraNav *frame : {main.get(), picker.get()}) {
        EXPECT_EQ(frame->CurFenLeiID(), QString());
        EXPECT_EQ(frame->lookupFenLei->currentIndex(), -1);
        EXPECT_EQ(frame->CurMuLuID(), QString());
        EXPECT_TRUE(TreeShape(frame->treeLstMuLu).isEmpty());
    }
    EXPECT_EQ(dmMain->qryModule->RecordCount(), 0);

    // A node added now has no category to go to.
    prompts.shown.clear();
    main->actNew_MuLu->trigger();
    picker->actNew_SubMuLu->trigger();
    EXPECT_EQ(shownTexts(prompts), QStringList({NoCategory, NoCategory}));
    EXPECT_EQ(count(QStringLiteral("JieGou")), 1);
}

TEST_F(NavTest, ItemListFollowsTheFocusedNodeOrTheSelectedNodesInSelectionOrder)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    addCategory(QStringLiteral("empty"), QStringLiteral("empty"));
    for (const char *node : {"a", "b", "c", "d"})
        addNode(QString::fromLatin1(node), QStringLiteral("-1"), QStringLiteral("c"));
    addItem(QStringLiteral("a1"), QStringLiteral("a"));
    addItem(QStringLiteral("a2"), QStringLiteral("a"));
    addItem(QStringLiteral("b1"), QStringLiteral("b"));
    addItem(QStringLiteral("c1"), QStringLiteral("c"));
    reopenCategories();
    auto frame = makeFrame(true);
    TcxDBTreeList *tree = frame->treeLstMuLu;
    const auto click = [tree](const char *key, Qt::KeyboardModifiers modifiers = {}) {
        const QRect rect = tree->visualRect(NodeIndex(tree, QString::fromLatin1(key)));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, rect.center());
        settle();
    };

    frame->setCurFenLeiID(QStringLiteral("c"));
    settle();
    EXPECT_EQ(dmMain->qryModule->SQL(), QStringLiteral("select * from TiMu where MuLuID = 'a'"));
    EXPECT_EQ(dmMain->qryModule->RecordCount(), 2);

    click("b");
    EXPECT_EQ(dmMain->qryModule->SQL(), QStringLiteral("select * from TiMu where MuLuID = 'b'"));

    click("c", Qt::ControlModifier);
    click("a", Qt::ControlModifier);
    EXPECT_EQ(tree->SelectedKeys(), QStringList({"b", "c", "a"}));
    EXPECT_EQ(dmMain->qryModule->SQL(), QStringLiteral("select * from TiMu where MuLuID in ('b','c','a')"));
    EXPECT_EQ(dmMain->qryModule->RecordCount(), 4);

    // One selected node: the multi loader leaves the list alone.
    click("d");
    ASSERT_EQ(tree->SelectionCount(), 1);
    const QString single = dmMain->qryModule->SQL();
    EXPECT_EQ(single, QStringLiteral("select * from TiMu where MuLuID = 'd'"));
    frame->GetData_MultiMuLu();
    EXPECT_EQ(dmMain->qryModule->SQL(), single);

    // An empty catalogue leaves the list as it is.
    frame->GetMuLu(QStringLiteral("empty"));
    settle();
    frame->GetData_CurMuLu();
    EXPECT_EQ(dmMain->qryModule->SQL(), single);

    // A single-selection frame never loads several nodes.
    frame->GetMuLu(QStringLiteral("c"));
    auto picker = makeFrame(false);
    TcxDBTreeList *pickerTree = picker->treeLstMuLu;
    for (const char *key : {"b", "c"}) {
        const QRect rect = pickerTree->visualRect(NodeIndex(pickerTree, QString::fromLatin1(key)));
        QTest::mouseClick(pickerTree->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
    settle();
    EXPECT_EQ(pickerTree->SelectionCount(), 1);
    picker->GetData_MultiMuLu();
    EXPECT_EQ(dmMain->qryModule->SQL(), QStringLiteral("select * from TiMu where MuLuID = 'c'"));
    EXPECT_TRUE(prompts.shown.isEmpty()) << shownTexts(prompts).join(QLatin1Char('|')).toStdString();
}

TEST_F(NavTest, TreesOfOneCatalogueShareTheFocusedNode)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    for (const char *node : {"a", "b", "c"})
        addNode(QString::fromLatin1(node), QStringLiteral("-1"), QStringLiteral("c"));
    reopenCategories();
    auto main = makeFrame(true);
    auto picker = makeFrame(false);
    picker->setCurFenLeiID(QStringLiteral("c"));
    const auto focusedKey = [](TfraNav *frame) {
        const DBTreeModel *model = frame->treeLstMuLu->treeModel();
        return model->keyOfRow(model->rowOfIndex(frame->treeLstMuLu->currentIndex()));
    };
    EXPECT_EQ(focusedKey(main.get()), QStringLiteral("a"));

    picker->setCurMuLuID(QStringLiteral("b"));
    EXPECT_EQ(main->CurMuLuID(), QStringLiteral("b"));
    EXPECT_EQ(focusedKey(main.get()), QStringLiteral("b"));

    picker->setCurMuLuID(QStringLiteral("nowhere"));
    EXPECT_EQ(main->CurMuLuID(), QStringLiteral("b"));

    const QRect rect = main->treeLstMuLu->visualRect(NodeIndex(main->treeLstMuLu, QStringLiteral("c")));
    QTest::mouseClick(main->treeLstMuLu->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(picker->CurMuLuID(), QStringLiteral("c"));
    EXPECT_EQ(focusedKey(picker.get()), QStringLiteral("c"));
    EXPECT_EQ(picker->treeLstMuLu->SelectedKeys(), QStringList({"c"}));
}

TEST_F(NavTest, NewNodeHookStaysWithALiveFrameAndFillsTheLoadedCategory)
{
    addCategory(QStringLiteral("A"), QStringLiteral("A"));
    addCategory(QStringLiteral("B"), QStringLiteral("B"));
    reopenCategories();
    auto main = makeFrame(true);
    main->setCurFenLeiID(QStringLiteral("A"));
    {
        auto picker = makeFrame(false);
        picker->setCurFenLeiID(QStringLiteral("B"));
        picker->actNew_MuLu->trigger();
        EXPECT_EQ(count(QStringLiteral("JieGou where FenLeiID = 'B'")), 1);
    }
    // The picker is gone; the main window's tree shows the catalogue the picker loaded.
    main->actNew_MuLu->trigger();
    EXPECT_EQ(count(QStringLiteral("JieGou where FenLeiID = 'B'")), 2);

    main->GetMuLu(QStringLiteral("A"));
    main->actNew_SubMuLu->trigger();
    EXPECT_EQ(count(QStringLiteral("JieGou where FenLeiID = 'A'")), 1);
    EXPECT_TRUE(prompts.shown.isEmpty()) << shownTexts(prompts).join(QLatin1Char('|')).toStdString();
}

TEST_F(NavTest, TheLookupNeverChoosesACategoryByItself)
{
    IniOptions->setConstCurFenLeiID(QStringLiteral("remembered"));
    dmMain->qryFenLei->Close();
    auto frame = makeFrame(true);
    addCategory(QStringLiteral("k1"), QStringLiteral("语文"));
    addCategory(QStringLiteral("k2"), QStringLiteral("数学"));
    reopenCategories();
    settle();

    EXPECT_EQ(frame->lookupFenLei->count(), 2);
    EXPECT_EQ(frame->lookupFenLei->currentIndex(), -1);
    EXPECT_EQ(frame->CurFenLeiID(), QString());
    EXPECT_EQ(IniOptions->ConstCurFenLeiID(), QStringLiteral("remembered"));
    EXPECT_FALSE(dmMain->qryJieGou->Active());

    // A key that is not listed shows no name and an empty catalogue.
    frame->setCurFenLeiID(QStringLiteral("nowhere"));
    EXPECT_EQ(frame->lookupFenLei->currentText(), QString());
    EXPECT_TRUE(dmMain->qryJieGou->Active());
    EXPECT_TRUE(dmMain->qryJieGou->IsEmpty());
    EXPECT_EQ(IniOptions->ConstCurFenLeiID(), QStringLiteral("nowhere"));

    // The learner's pick is a change like any other.
    frame->lookupFenLei->setFocus();
    emit frame->lookupFenLei->activated(1);
    EXPECT_EQ(frame->CurFenLeiID(), QStringLiteral("k2"));
    EXPECT_EQ(IniOptions->ConstCurFenLeiID(), QStringLiteral("k2"));

    // A category added elsewhere does not move the lookup either.
    addCategory(QStringLiteral("k3"), QStringLiteral("英语"));
    reopenCategories();
    EXPECT_EQ(frame->lookupFenLei->currentText(), QStringLiteral("数学"));
    EXPECT_EQ(frame->CurFenLeiID(), QStringLiteral("k2"));
}

TEST_F(NavTest, ADeleteThatFailsHalfWayLeavesTheSubtreeOrCategoryWhole)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    addNode(QStringLiteral("A"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("c"));
    addNode(QStringLiteral("A2"), QStringLiteral("A"), QStringLiteral("c"));
    addItem(QStringLiteral("t1"), QStringLiteral("A1"));
    // The database refuses to let the node itself go, after its children have gone.
    exec(QStringLiteral("create trigger keepA before delete on JieGou when old.MuLuID = 'A' "
                        "begin select raise(abort, 'A stays'); end"));
    exec(QStringLiteral("create trigger keepC before delete on FenLei "
                        "begin select raise(abort, 'c stays'); end"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));
    const QStringList shape = TreeShape(frame->treeLstMuLu);
    ASSERT_EQ(shape, QStringList({"A@", "A1@A", "A2@A"}));

    frame->setCurMuLuID(QStringLiteral("A"));
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame->actMuLu_Del->trigger();
    EXPECT_EQ(count(QStringLiteral("JieGou")), 3);
    EXPECT_EQ(count(QStringLiteral("TiMu")), 1);
    EXPECT_EQ(TreeShape(frame->treeLstMuLu), shape);
    EXPECT_EQ(frame->CurMuLuID(), QStringLiteral("A"));

    // The nodes' statement goes through; the category's row does not, and the nodes come back.
    exec(QStringLiteral("drop trigger keepA"));
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame->actFenLei_Del->trigger();
    EXPECT_EQ(count(QStringLiteral("FenLei")), 1);
    EXPECT_EQ(count(QStringLiteral("JieGou")), 3);
    EXPECT_EQ(count(QStringLiteral("TiMu")), 1);
    EXPECT_EQ(frame->CurFenLeiID(), QStringLiteral("c"));
    EXPECT_EQ(frame->lookupFenLei->currentText(), QStringLiteral("c"));
    EXPECT_EQ(TreeShape(frame->treeLstMuLu), shape);

    ASSERT_EQ(prompts.shown.size(), 4);
    EXPECT_EQ(prompts.shown[1].title, QStringLiteral("错误"));
    EXPECT_TRUE(prompts.shown[1].text.contains(QStringLiteral("A stays")));
    EXPECT_EQ(prompts.shown[3].title, QStringLiteral("错误"));
    EXPECT_TRUE(prompts.shown[3].text.contains(QStringLiteral("c stays")));
}

TEST_F(NavTest, EveryFrameNamesTheCategoryWhoseCatalogueItShows)
{
    addCategory(QStringLiteral("k1"), QStringLiteral("语文"));
    addCategory(QStringLiteral("k2"), QStringLiteral("数学"));
    addNode(QStringLiteral("n1"), QStringLiteral("-1"), QStringLiteral("k1"));
    addNode(QStringLiteral("m1"), QStringLiteral("-1"), QStringLiteral("k2"));
    addNode(QStringLiteral("m2"), QStringLiteral("-1"), QStringLiteral("k2"));
    reopenCategories();
    // As on a first start: the main window's lookup names no category yet.
    auto main = makeFrame(true);
    StatementTrace trace(dmMain->conMain->handle());
    {
        auto picker = makeFrame(false);
        prompts.inputAnswers = {{true, QStringLiteral("生物")}};
        picker->actNew_FenLei->trigger();
        const QString created = picker->CurFenLeiID();
        EXPECT_EQ(main->CurFenLeiID(), created);
        EXPECT_EQ(main->lookupFenLei->currentText(), QStringLiteral("生物"));

        picker->setCurFenLeiID(QStringLiteral("k2"));
        picker->setCurMuLuID(QStringLiteral("m2"));
    }
    EXPECT_EQ(main->lookupFenLei->currentText(), QStringLiteral("数学"));
    EXPECT_EQ(main->CurFenLeiID(), QStringLiteral("k2"));
    EXPECT_EQ(TreeShape(main->treeLstMuLu), QStringList({"m1@", "m2@"}));
    // Following the picker read nothing again: the node chosen there stays the current one.
    EXPECT_EQ(trace.statements.filter(QStringLiteral("from JieGou")).size(), 2) << trace.statements.join(" ; ").toStdString();
    EXPECT_EQ(main->CurMuLuID(), QStringLiteral("m2"));

    // What the main frame's lookup names is what its category commands act on.
    prompts.inputAnswers = {{true, QStringLiteral("代数")}};
    main->actFenLei_ReName->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'k2'")).toString(), QStringLiteral("代数"));
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'k1'")).toString(), QStringLiteral("语文"));

    main->setCurFenLeiID(QStringLiteral("k1"));
    EXPECT_EQ(TreeShape(main->treeLstMuLu), QStringList({"n1@"}));
    main->actNew_MuLu->trigger();
    EXPECT_EQ(count(QStringLiteral("JieGou where FenLeiID = 'k1'")), 2);

    // Picked again while its own catalogue is shown, nothing is read again.
    trace.statements.clear();
    emit main->lookupFenLei->activated(main->lookupFenLei->currentIndex());
    EXPECT_TRUE(trace.statements.filter(QStringLiteral("JieGou")).isEmpty()) << trace.statements.join(" ; ").toStdString();
    EXPECT_TRUE(prompts.shown.isEmpty()) << shownTexts(prompts).join(QLatin1Char('|')).toStdString();
}

TEST_F(NavTest, DeletingANodeOfACycleEndsAndTakesWhatHangsBelowIt)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    // Three nodes that only reach each other through their parents, and one hanging off them.
    addNode(QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("c"));
    addNode(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("c"));
    addNode(QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("c"));
    addNode(QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("c"));
    addNode(QStringLiteral("E"), QStringLiteral("-1"), QStringLiteral("c"));
    addItem(QStringLiteral("tC"), QStringLiteral("C"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));
    ASSERT_EQ(TreeShape(frame->treeLstMuLu).size(), 5);

    frame->setCurMuLuID(QStringLiteral("B"));
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame->actMuLu_Del->trigger();
    // B with everything shown below it goes; A, whose parent went, stays reachable at the top.
    EXPECT_EQ(count(QStringLiteral("JieGou")), 2);
    EXPECT_EQ(count(QStringLiteral("JieGou where MuLuID in ('A','E')")), 2);
    EXPECT_EQ(count(QStringLiteral("TiMu")), 0);
    QStringList shape = TreeShape(frame->treeLstMuLu);
    shape.sort();
    EXPECT_EQ(shape, QStringList({"A@", "E@"}));

    frame->setCurMuLuID(QStringLiteral("A"));
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame->actMuLu_Del->trigger();
    EXPECT_EQ(TreeShape(frame->treeLstMuLu), QStringList({"E@"}));
    EXPECT_EQ(shownTexts(prompts), QStringList({askDeleteNodeWith(1, 0), AskDeleteNode}));
}

// A plain click picks one node alone, even one of several selected, and lists its items; only a second
// click on the focused node, already the one selected, opens the name editor.
TEST_F(NavTest, APlainClickSelectsOneNodeAloneAndOnlyASecondClickRenamesIt)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    for (const char *node : {"math", "physics", "music"})
        addNode(QString::fromLatin1(node), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("piano"), QStringLiteral("music"), QStringLiteral("c"));
    for (int i = 0; i < 4; ++i) {
        addItem(QStringLiteral("m%1").arg(i), QStringLiteral("math"));
        addItem(QStringLiteral("p%1").arg(i), QStringLiteral("physics"));
    }
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));
    TcxDBTreeList *tree = frame->treeLstMuLu;
    // Press and release as a hand makes them: the list reloads in between.
    const auto click = [tree](const char *key, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint centre = tree->visualRect(NodeIndex(tree, QString::fromLatin1(key))).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, modifiers, centre);
        settle();
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, modifiers, centre);
        // Past the wait in which a click could still become a double click or open the editor.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        settle();
    };
    const auto editing = [tree](const char *key) {
        return tree->indexWidget(NodeIndex(tree, QString::fromLatin1(key))) != nullptr;
    };

    click("math");
    click("physics", Qt::ControlModifier);
    ASSERT_EQ(tree->SelectedKeys(), QStringList({"math", "physics"}));
    EXPECT_EQ(dmMain->qryModule->RecordCount(), 8);

    // From two selected nodes, and then from every node selected, a plain click on one of them.
    for (const char *select : {"two", "all"}) {
        if (QByteArray(select) == "all")
            tree->selectAll();
        settle();
        click("math");
        EXPECT_FALSE(tree->IsEditing()) << select;
        EXPECT_EQ(tree->SelectedKeys(), QStringList({"math"})) << select;
        EXPECT_EQ(frame->CurMuLuID(), QStringLiteral("math")) << select;
        EXPECT_EQ(dmMain->qryModule->SQL(), QStringLiteral("select * from TiMu where MuLuID = 'math'")) << select;
        EXPECT_EQ(dmMain->qryModule->RecordCount(), 4) << select;
    }

    // The second click on the one selected, focused node renames it.
    click("math");
    EXPECT_TRUE(editing("math"));
    tree->PostEditor();
    settle();

    // Clicks with Ctrl or Shift select; they never rename.
    click("music", Qt::ControlModifier);
    click("music", Qt::ControlModifier);
    click("music", Qt::ControlModifier);
    click("physics", Qt::ShiftModifier);
    click("physics", Qt::ShiftModifier);
    EXPECT_FALSE(tree->IsEditing());
    const QStringList selected = tree->SelectedKeys();
    ASSERT_GE(selected.size(), 2);

    // A click on a node's expand arrow shuts it and leaves the selection alone.
    const QRect music = tree->visualRect(NodeIndex(tree, QStringLiteral("music")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(music.left() - tree->indentation() / 2, music.center().y()));
    settle();
    EXPECT_FALSE(tree->isExpanded(NodeIndex(tree, QStringLiteral("music"), 0)));
    EXPECT_EQ(tree->SelectedKeys(), selected);
    EXPECT_TRUE(prompts.shown.isEmpty());
}
