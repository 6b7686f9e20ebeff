// The card: stepping through the grid's shown rows in their shown order, and the position it reads out.

#include "GridFixture.h"

#include "components/db/TUniQuery.h"
#include "components/widgets/grid/CardView.h"
#include "components/widgets/grid/GridModel.h"
#include "store/udmMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>

namespace {

class CardViewTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        card.setGrid(grid.get());
        card.setPositionFormat(QStringLiteral("共打开%D条内容，当前为第%D条"));
        card.setContent(&content);
    }

    QString shown() const { return card.positionField()->text(); }
    QString focusedKey() const { return keyOfSource(grid->focusedSourceRow()); }

    CardView card;
    QTextEdit content;
};

TEST_F(CardViewTest, StepsThroughTheShownRowsInTheirOrderAndStopsAtTheEnds)
{
    EXPECT_EQ(shown(), QStringLiteral("共打开8条内容，当前为第1条"));
    grid->model()->sortBy(colLevel, Qt::DescendingOrder); // K04 K01 K07 K03 K05 K02 K06 K08
    grid->setFilterRowText(colDate, QStringLiteral("2013-03-0_"));
    ASSERT_EQ(shownKeys(), QStringList({"K01", "K07", "K03", "K02", "K08"}));
    EXPECT_EQ(shown(), QStringLiteral("共打开5条内容，当前为第1条")) << "the focused K01 is shown first";

    struct Step {
        QAction *action;
        const char *key;
        int position;
    };
    const Step steps[] = {
        {card.nextAction(), "K07", 2}, {card.nextAction(), "K03", 3}, {card.nextAction(), "K02", 4},
        {card.nextAction(), "K08", 5}, {card.nextAction(), "K08", 5}, {card.priorAction(), "K02", 4},
        {card.priorAction(), "K03", 3}, {card.priorAction(), "K07", 2}, {card.priorAction(), "K01", 1},
        {card.priorAction(), "K01", 1},
    };
    QSignalSpy moved(grid.get(), &DataGrid::focusedRowChanged);
    for (const Step &step : steps) {
        step.action->trigger();
        EXPECT_EQ(focusedKey(), QString::fromUtf8(step.key));
        EXPECT_EQ(dmMain->qryModule->FieldByName(QStringLiteral("TiMuID")).AsString(), QString::fromUtf8(step.key));
        EXPECT_EQ(shown(), QStringLiteral("共打开5条内容，当前为第%1条").arg(step.position));
    }
    EXPECT_EQ(moved.size(), 8) << "a step at an end moves nothing";

    // The position follows a new order of the same rows.
    card.nextAction()->trigger(); // K07
    grid->model()->clearSort();
    EXPECT_EQ(shownKeys(), QStringList({"K01", "K02", "K03", "K07", "K08"}));
    EXPECT_EQ(shown(), QStringLiteral("共打开5条内容，当前为第4条"));
}

// The query counts and steps its rows as the card does: sorted by 标题, the first card is the query's
// first row, the query's next row is the card's next one, and a deleted item gives way to the next one
// shown; under a filter the number is still the card's.
TEST_F(CardViewTest, TheQueryCountsItsRowsAsTheCardDoes)
{
    TUniQuery *query = dmMain->qryModule;
    const auto queryKey = [query] { return query->FieldByName(QStringLiteral("TiMuID")).AsString(); };
    grid->model()->sortBy(colTopic, Qt::AscendingOrder);
    const QStringList sorted = shownKeys();
    grid->setFocusedDisplayRow(0);
    EXPECT_EQ(shown(), QStringLiteral("共打开8条内容，当前为第1条"));
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_EQ(queryKey(), sorted.at(0));

    query->Next();
    EXPECT_EQ(focusedKey(), sorted.at(1));
    EXPECT_EQ(shown(), QStringLiteral("共打开8条内容，当前为第2条"));
    query->Last();
    EXPECT_EQ(focusedKey(), sorted.at(7));
    query->setRecNo(3);
    EXPECT_EQ(focusedKey(), sorted.at(2));
    query->Delete();
    EXPECT_EQ(focusedKey(), sorted.at(3));
    EXPECT_EQ(queryKey(), sorted.at(3));
    EXPECT_EQ(shown(), QStringLiteral("共打开7条内容，当前为第3条"));
    EXPECT_EQ(query->RecNo(), 3);

    grid->setFilterRowText(colDate, QStringLiteral("2013-03-07"));
    card.nextAction()->trigger();
    EXPECT_EQ(query->RecNo(), card.position());
    EXPECT_EQ(queryKey(), focusedKey());
}

TEST_F(CardViewTest, AnEmptyListReadsNoughtOfNought)
{
    grid->setFilterRowText(colTopic, QStringLiteral("没有这一题"));
    EXPECT_EQ(shown(), QStringLiteral("共打开0条内容，当前为第0条"));
    card.nextAction()->trigger();
    card.priorAction()->trigger();
    EXPECT_EQ(shown(), QStringLiteral("共打开0条内容，当前为第0条"));

    grid->model()->clearFilter();
    EXPECT_EQ(shown(), QStringLiteral("共打开8条内容，当前为第1条"));
    load(QStringLiteral("select * from TiMu where TiMuID is null"));
    EXPECT_EQ(shown(), QStringLiteral("共打开0条内容，当前为第0条"));

    // A deleted row leaves the count right.
    load();
    card.nextAction()->trigger();
    dmMain->qryModule->Delete();
    EXPECT_EQ(shown(), QStringLiteral("共打开7条内容，当前为第2条"));
}

} // namespace
