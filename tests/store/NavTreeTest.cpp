// The catalogue tree built from stored rows, whatever they hold: broken parents, cycles, deep chains, and
// nodes moved by dragging.

#include "NavFixture.h"
#include "NavSupport.h"

#include "components/db/DBTreeModel.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TcxDBTreeList.h"
#include "store/ufraNav.h"

#include <QMimeData>
#include <QHeaderView>
#include <QScrollBar>

#include <cmath>
#include <numeric>
#include <memory>

namespace {

QString pidOf(const QString &key)
{
    return OpenSQL(QStringLiteral("select PID from JieGou where MuLuID = '%1'").arg(key))->Fields(0).AsString();
}

} // namespace

TEST_F(NavTest, EveryRowShowsOnceEvenWithBrokenOrCyclicParents)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    // In query order: a proper root with a child, a two-node cycle with a child hanging off it, a node that
    // is its own parent, and a node whose parent does not exist.
    addNode(QStringLiteral("r"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("r1"), QStringLiteral("r"), QStringLiteral("c"));
    addNode(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("c"));
    addNode(QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("c"));
    addNode(QStringLiteral("x1"), QStringLiteral("x"), QStringLiteral("c"));
    addNode(QStringLiteral("s"), QStringLiteral("s"), QStringLiteral("c"));
    addNode(QStringLiteral("o"), QStringLiteral("gone"), QStringLiteral("c"));
    addNode(QStringLiteral("e"), QString(), QStringLiteral("c"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));

    EXPECT_EQ(TreeShape(frame->treeLstMuLu),
              QStringList({"r@", "r1@r", "x@", "y@x", "x1@x", "s@", "o@", "e@"}));

    // Such a node can be deleted with what hangs below it.
    frame->setCurMuLuID(QStringLiteral("x"));
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame->actMuLu_Del->trigger();
    EXPECT_EQ(TreeShape(frame->treeLstMuLu), QStringList({"r@", "r1@r", "s@", "o@", "e@"}));
    EXPECT_EQ(count(QStringLiteral("JieGou")), 5);
    EXPECT_EQ(prompts.shown.size(), 1);
}

TEST_F(NavTest, DeepAndWideCataloguesAreBuiltWholeAndExpanded)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    exec(QStringLiteral("begin"));
    // A chain 400 deep, and 600 nodes under one parent, given in reverse so children come before parents.
    for (int i = 399; i >= 0; --i)
        addNode(QStringLiteral("d%1").arg(i), i == 0 ? QStringLiteral("-1") : QStringLiteral("d%1").arg(i - 1),
                QStringLiteral("c"));
    for (int i = 599; i >= 0; --i)
        addNode(QStringLiteral("w%1").arg(i), QStringLiteral("d0"), QStringLiteral("c"));
    exec(QStringLiteral("commit"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));

    const QStringList shape = TreeShape(frame->treeLstMuLu);
    EXPECT_EQ(shape.size(), 1000);
    EXPECT_EQ(shape.first(), QStringLiteral("d0@"));
    EXPECT_TRUE(shape.contains(QStringLiteral("d399@d398")));
    EXPECT_TRUE(shape.contains(QStringLiteral("w0@d0")));
    EXPECT_TRUE(frame->treeLstMuLu->isExpanded(NodeIndex(frame->treeLstMuLu, QStringLiteral("d398"), 0)));

    // A collapsed node stays collapsed when a node is added elsewhere.
    settle();
    frame->treeLstMuLu->collapse(NodeIndex(frame->treeLstMuLu, QStringLiteral("d1"), 0));
    frame->setCurMuLuID(QStringLiteral("w5"));
    frame->actNew_MuLu->trigger();
    EXPECT_FALSE(frame->treeLstMuLu->isExpanded(NodeIndex(frame->treeLstMuLu, QStringLiteral("d1"), 0)));
    EXPECT_TRUE(frame->treeLstMuLu->isExpanded(NodeIndex(frame->treeLstMuLu, QStringLiteral("d0"), 0)));
    // Loading the catalogue again expands everything.
    frame->GetMuLu(QStringLiteral("c"));
    EXPECT_TRUE(frame->treeLstMuLu->isExpanded(NodeIndex(frame->treeLstMuLu, QStringLiteral("d1"), 0)));
}

TEST_F(NavTest, DraggingANodeReparentsItButNeverBelowItself)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    addNode(QStringLiteral("a"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("a1"), QStringLiteral("a"), QStringLiteral("c"));
    addNode(QStringLiteral("b"), QStringLiteral("-1"), QStringLiteral("c"));
    reopenCategories();
    auto frame = makeFrame(true);
    frame->setCurFenLeiID(QStringLiteral("c"));
    TcxDBTreeList *tree = frame->treeLstMuLu;
    DBTreeModel *model = tree->treeModel();
    const auto drag = [&](const QString &key) {
        return std::unique_ptr<QMimeData>(model->mimeData({NodeIndex(tree, key)}));
    };

    // Onto another node: it becomes that node's child.
    auto data = drag(QStringLiteral("a"));
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, NodeIndex(tree, QStringLiteral("b"))));
    EXPECT_EQ(pidOf(QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_EQ(TreeShape(tree), QStringList({"b@", "a@b", "a1@a"}));

    // Onto itself or anything below it: refused, nothing changes.
    for (const char *target : {"b", "a", "a1"}) {
        data = drag(QStringLiteral("b"));
        EXPECT_FALSE(model->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, NodeIndex(tree, QString::fromLatin1(target))));
        EXPECT_FALSE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, NodeIndex(tree, QString::fromLatin1(target))));
    }
    EXPECT_EQ(pidOf(QStringLiteral("b")), QStringLiteral("-1"));

    // A node dragged together with its parent stays below that parent.
    data.reset(model->mimeData({NodeIndex(tree, QStringLiteral("a")), NodeIndex(tree, QStringLiteral("a1"))}));
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(TreeShape(tree), QStringList({"a@", "a1@a", "b@"}));
    data = drag(QStringLiteral("a"));
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, NodeIndex(tree, QStringLiteral("b"))));

    // Onto empty space: back to the top.
    data = drag(QStringLiteral("a1"));
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(pidOf(QStringLiteral("a1")), QStringLiteral("-1"));
    EXPECT_EQ(TreeShape(tree), QStringList({"a1@", "b@", "a@b"}));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

namespace {

// The same tree with Qt's own branch drawing, to hold the tree's shortcut for deep rows to Qt's look.
class QtDrawnTree : public TcxDBTreeList
{
protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override
    {
        QTreeView::drawBranches(painter, rect, index);
    }
};

void ShowCatalogue(TcxDBTreeList &tree)
{
    tree.setKeyField(QStringLiteral("MuLuID"));
    tree.setParentField(QStringLiteral("PID"));
    tree.setRootValue(QStringLiteral("-1"));
    tree.setVisibleFields({QStringLiteral("MuLu")});
    tree.setDataSource(dmMain->dsJieGou);
    tree.resize(320, 240);
    // A column wider than the view, so that the view scrolls sideways over the deep rows' branches.
    tree.header()->setStretchLastSection(false);
    tree.header()->resizeSection(tree.FirstVisibleColumn(), 1600);
    tree.show();
    tree.FullExpand();
}

} // namespace

TEST_F(NavTest, DeepRowsDrawTheirBranchesAsQtWould)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    exec(QStringLiteral("begin"));
    for (int i = 0; i < 60; ++i)
        addNode(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')),
                i == 0 ? QStringLiteral("-1") : QStringLiteral("d%1").arg(i - 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("c"));
    exec(QStringLiteral("commit"));
    reopenCategories();
    auto frame = makeFrame(false);
    frame->setCurFenLeiID(QStringLiteral("c"));

    TcxDBTreeList ours;
    QtDrawnTree qts;
    ShowCatalogue(ours);
    ShowCatalogue(qts);
    settle();
    // Rows far deeper than the view is wide, seen from the left edge, the middle and the far right.
    ASSERT_GT(ours.horizontalScrollBar()->maximum(), 1000);
    for (const double position : {0.0, 0.5, 1.0}) {
        for (TcxDBTreeList *tree : {static_cast<TcxDBTreeList *>(&ours), static_cast<TcxDBTreeList *>(&qts)}) {
            tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
            QScrollBar *bar = tree->horizontalScrollBar();
            bar->setValue(int(bar->minimum() + position * (bar->maximum() - bar->minimum())));
        }
        settle();
        EXPECT_EQ(ours.grab().toImage(), qts.grab().toImage()) << "scrolled to " << position;
    }
}

// The indicator column down the left edge marks the focused node's row with an arrow, and the rows and the
// header start beside it.
TEST_F(NavTest, TheIndicatorColumnMarksTheFocusedNode)
{
    addCategory(QStringLiteral("c"), QStringLiteral("c"));
    addCategory(QStringLiteral("empty"), QStringLiteral("empty"));
    addNode(QStringLiteral("A"), QStringLiteral("-1"), QStringLiteral("c"));
    addNode(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("c"));
    addNode(QStringLiteral("B"), QStringLiteral("-1"), QStringLiteral("c"));
    reopenCategories();
    auto frame = makeFrame(true);
    TcxDBTreeList *tree = frame->treeLstMuLu;
    frame->setCurFenLeiID(QStringLiteral("c"));

    // Per node, how many pixels of each column of its indicator cell are in a colour far from the cell's.
    const auto markColumns = [tree](const QString &key) {
        const QImage image = tree->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const int face = qGray(tree->palette().color(QPalette::Button).rgb());
        const QRect row = tree->visualRect(NodeIndex(tree, key)).translated(tree->viewport()->pos());
        const QRect cell(tree->viewport()->x() - TcxDBTreeList::IndicatorWidth, row.top(),
                         TcxDBTreeList::IndicatorWidth - 1, row.height() - 1);
        QList<int> columns;
        for (int x = int(cell.left() * ratio); x < int((cell.right() + 1) * ratio); ++x) {
            int marks = 0;
            for (int y = int(cell.top() * ratio); y < int((cell.bottom() + 1) * ratio); ++y)
                marks += std::abs(qGray(image.pixel(x, y)) - face) > 96;
            if (marks > 0)
                columns.append(marks);
        }
        return columns;
    };
    // The rows whose indicator cell holds a mark.
    const auto markedRows = [&markColumns] {
        settle();
        QStringList rows;
        for (const QString &key : {QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("B")}) {
            const QList<int> columns = markColumns(key);
            if (std::accumulate(columns.begin(), columns.end(), 0) > 4)
                rows.append(key);
        }
        return rows;
    };

    EXPECT_EQ(tree->viewport()->x() - tree->frameWidth(), TcxDBTreeList::IndicatorWidth);
    frame->setCurMuLuID(QStringLiteral("A"));
    EXPECT_EQ(markedRows(), QStringList({"A"}));
    frame->setCurMuLuID(QStringLiteral("B"));
    EXPECT_EQ(markedRows(), QStringList({"B"}));
    EXPECT_TRUE(tree->rect().contains(tree->IndicatorMarkRect()));
    // Beside a node that has nothing to open, the mark must not read as the arrow of one that has: it
    // points nowhere, each of its columns as tall as the others.
    const QList<int> columns = markColumns(QStringLiteral("B"));
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.count(columns.first()), columns.size());

    // With its header shown the tree keeps the column, and the header starts beside it.
    tree->header()->show();
    settle();
    EXPECT_EQ(tree->header()->x(), tree->viewport()->x());
    EXPECT_EQ(tree->viewport()->x() - tree->frameWidth(), TcxDBTreeList::IndicatorWidth);
    EXPECT_EQ(markedRows(), QStringList({"B"}));

    // No focused node, no mark.
    frame->setCurFenLeiID(QStringLiteral("empty"));
    settle();
    EXPECT_TRUE(tree->IndicatorMarkRect().isEmpty());
}
