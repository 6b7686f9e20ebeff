// The dataset layer: queries with a current row, single-row changes, views that follow, and the helpers
// the windows call on the shared queries.

#include "DatabaseFixture.h"

#include "ScriptedPrompts.h"

#include "components/db/DatasetModel.h"
#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniQuery.h"
#include "store/QueryHelpers.h"

#include <QDate>
#include <QSignalSpy>
#include <QTableView>

namespace {

// Each test starts from the base fixture's database plus three categories, C1, C2 and C3, added in
// that order. It also starts with one query bound to the fixture's connection, which most tests
// reopen with new SQL rather than create afresh.
class DatasetTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the categories are inserted through it and the
        // connection must exist before the query is bound to it.
        DatabaseTest::SetUp();
        addCategory("C1", "数学");
        addCategory("C2", "语文");
        addCategory("C3", "英语");
        query.setConnection(&connection);
    }

    // When Open throws, as it does for statements without rows or unknown tables, the new SQL has
    // still been set and the query is left inactive.
    void open(const QString &sql)
    {
        query.setSQL(sql);
        query.Open();
    }

    // Reads the current row's value as text; an unknown field name throws EDatabaseError rather
    // than giving an empty string.
    QString current(const char *field) { return query.FieldByName(QString::fromLatin1(field)).AsString(); }

    TUniQuery query;
};

} // namespace

// RecNo counts from 1, so right after opening, the first of the three rows is RecNo 1. FieldNames
// keeps each column's declared case, while lookups ignore case.
TEST_F(DatasetTest, RecordCountIsExactAndFieldsAreFoundWithoutRegardToCase)
{
    open(QStringLiteral("select * from FenLei"));
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.RecNo(), 1);
    EXPECT_EQ(query.FieldNames(), (QStringList{"FenLeiID", "MingCheng"}));
    EXPECT_EQ(query.FieldByName(QStringLiteral("fenleiid")).AsString(), QStringLiteral("C1"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("MINGCHENG")).AsString(), QStringLiteral("数学"));
    EXPECT_THROW(query.FieldByName(QStringLiteral("Nope")), EDatabaseError);

    // The item list's design-time text names "Level_TiMu"; windows read it as "level_TiMu".
    addNode("N", "-1", "C1", "n");
    addItem("T", "N", "t");
    // A query separate from the fixture's, used to check a column whose first letter is written in
    // a different case.
    TUniQuery items;
    items.setConnection(&connection);
    items.setSQL(QStringLiteral("select a.TiMuID,a.MuLuID,a.RiQi,a.Level_TiMu,a.Topic,a.Keywords,a.BeiZhu from TiMu a"));
    items.Open();
    EXPECT_EQ(items.FieldByName(QStringLiteral("level_TiMu")).AsInteger(), 1);

    // An empty result still has its fields, and reads as null.
    open(QStringLiteral("select * from TiMu where TiMuID is null"));
    // With no rows, RecNo is 0 and Eof is already true, so a First/Next loop runs zero times.
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(query.RecNo(), 0);
    EXPECT_TRUE(query.Eof());
    // The eight TiMu columns come from the statement itself, so FieldByName works on an empty
    // result; a null integer reads as 0.
    EXPECT_EQ(query.FieldCount(), 8);
    EXPECT_TRUE(query.FieldByName(QStringLiteral("Topic")).IsNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("Level_TiMu")).AsInteger(), 0);
}

TEST_F(DatasetTest, NavigationWalksTheRowsInOrder)
{
    open(QStringLiteral("select * from FenLei"));
    QStringList seen;
    // Next on the last row sets Eof but keeps RecNo at 3, so the loop body runs exactly once per
    // row.
    for (query.First(); !query.Eof(); query.Next())
        seen.append(current("FenLeiID"));
    EXPECT_EQ(seen, (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(query.RecNo(), 3); // Next at the last row stays there

    query.Prior();
    EXPECT_EQ(current("FenLeiID"), QStringLiteral("C2"));
    query.First();
    // Prior on the first row mirrors Next on the last: Bof becomes true and RecNo stays 1.
    query.Prior();
    EXPECT_TRUE(query.Bof());
    EXPECT_EQ(query.RecNo(), 1);
    // RecNo is clamped to the rows there are: 99 with three rows lands on 3.
    query.setRecNo(99);
    EXPECT_EQ(query.RecNo(), 3);
}

TEST_F(DatasetTest, LocateFindsAnExactMatchAndLeavesTheRowOnAMiss)
{
    open(QStringLiteral("select * from FenLei"));
    EXPECT_TRUE(query.Locate(QStringLiteral("FenLeiID"), QStringLiteral("C3")));
    EXPECT_EQ(query.RecNo(), 3);
    // By default the match is exact and case-sensitive, so "c1" and the prefix "C" both miss, and
    // RecNo stays where the last hit left it.
    EXPECT_FALSE(query.Locate(QStringLiteral("FenLeiID"), QStringLiteral("c1")));
    EXPECT_FALSE(query.Locate(QStringLiteral("FenLeiID"), QStringLiteral("C")));
    EXPECT_EQ(query.RecNo(), 3);
    // With the case-insensitive option, "c1" finds C1 at row 1.
    EXPECT_TRUE(query.Locate(QStringLiteral("FenLeiID"), QStringLiteral("c1"), LocateOption::CaseInsensitive));
    EXPECT_EQ(query.RecNo(), 1);

    // A top node's parent is stored as text; the number -1 finds it too.
    addNode("N", "-1", "C1", "n");
    open(QStringLiteral("select * from JieGou"));
    // PID was added as the text "-1", but it is looked up here with an integer argument.
    EXPECT_TRUE(query.Locate(QStringLiteral("PID"), -1));
}

TEST_F(DatasetTest, AppendRunsTheNewRecordHookAndPostStoresTheRowWithItsDefaults)
{
    open(QStringLiteral("select * from JieGou where FenLeiID = 'C1'"));
    QObject frame;
    // The hook is tied to the frame object's lifetime; Append calls it to fill in values before
    // anything else is set.
    query.setOnNewRecord([](TUniQuery &q) { q.FieldByName(QStringLiteral("FenLeiID")).setAsString("C1"); }, &frame);
    // Append enters Insert state and runs the hook, so FenLeiID already reads C1.
    query.Append();
    EXPECT_EQ(query.State(), DataSetState::Insert);
    EXPECT_EQ(current("FenLeiID"), QStringLiteral("C1"));
    query.FieldByName(QStringLiteral("MuLuID")).setAsString("N1");
    // Post writes the row and reads it back, so the PID column left unset shows the table's
    // default. The concatenation "C1" plus "-1" confirms the stored pair.
    query.Post();
    EXPECT_EQ(query.State(), DataSetState::Browse);
    EXPECT_EQ(current("PID"), QStringLiteral("-1")); // the table's default, read back
    EXPECT_EQ(scalar(QStringLiteral("select FenLeiID || PID from JieGou where MuLuID = 'N1'")).toString(),
              QStringLiteral("C1-1"));

    // A hook bound to a frame that is gone is not called.
    {
        // Setting this hook replaces the one bound to frame, since neither runs on the next
        // Append; picker is destroyed at the closing brace.
        QObject picker;
        query.setOnNewRecord([](TUniQuery &q) { q.FieldByName(QStringLiteral("FenLeiID")).setAsString("C2"); },
                             &picker);
    }
    query.Append();
    EXPECT_TRUE(query.FieldByName(QStringLiteral("FenLeiID")).IsNull());
    // Cancel drops the appended row without writing it.
    query.Cancel();

    open(QStringLiteral("select * from JiHua order by RiQi desc"));
    query.Append();
    query.FieldByName(QStringLiteral("JiHuaID")).setAsString("J1");
    query.FieldByName(QStringLiteral("RiQi")).setValue(QDate(2013, 3, 7));
    query.Post();
    // The IDS column was never set, yet after Post it reads back as an empty string that is not
    // null.
    EXPECT_EQ(current("IDS"), QString(""));
    EXPECT_FALSE(query.FieldByName(QStringLiteral("IDS")).IsNull());
    // A QDate value is stored and read back as year-month-day text.
    EXPECT_EQ(current("RiQi"), QStringLiteral("2013-03-07"));
}

TEST_F(DatasetTest, EditPostWritesOnlyTheCurrentRowByItsKey)
{
    open(QStringLiteral("select * from FenLei"));
    query.Locate(QStringLiteral("FenLeiID"), QStringLiteral("C2"));
    query.Edit();
    // The apostrophe in the new name survives the update, and the other two names are unchanged,
    // which shows only the C2 row was written.
    query.FieldByName(QStringLiteral("MingCheng")).setAsString(QStringLiteral("It's 语文"));
    EXPECT_EQ(query.State(), DataSetState::Edit);
    query.Post();
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(MingCheng, '|') from FenLei")).toString(),
              QStringLiteral("数学|It's 语文|英语"));

    // Cancel puts back what was read.
    query.Edit();
    query.FieldByName(QStringLiteral("MingCheng")).setAsString(QStringLiteral("x"));
    // Cancel in Edit state restores the values as they were last read.
    query.Cancel();
    EXPECT_EQ(current("MingCheng"), QStringLiteral("It's 语文"));

    // A changed key is found by the key it had.
    query.Edit();
    query.FieldByName(QStringLiteral("FenLeiID")).setAsString(QStringLiteral("C2new"));
    // The update is keyed on the old value C2, so the row is renamed in place: C2new exists and
    // the table still has three rows.
    query.Post();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei where FenLeiID = 'C2new'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei")).toInt(), 3);
}

TEST_F(DatasetTest, LeavingARowPostsItsEdit)
{
    open(QStringLiteral("select * from FenLei"));
    query.Edit();
    query.FieldByName(QStringLiteral("MingCheng")).setAsString(QStringLiteral("posted"));
    // Moving off a row that is being edited posts it first, so the C1 rename is in the table and
    // the query is back in Browse.
    query.Next();
    EXPECT_EQ(query.State(), DataSetState::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'C1'")).toString(),
              QStringLiteral("posted"));
}

TEST_F(DatasetTest, CancelledAppendLeavesNoRowAndReturnsToTheFormerRow)
{
    open(QStringLiteral("select * from FenLei"));
    query.setRecNo(2);
    // The appended row is provisional but already counted, so RecordCount goes from 3 to 4 before
    // any Post.
    query.Append();
    EXPECT_EQ(query.RecordCount(), 4);
    // Cancel removes the provisional row and returns to row 2, where Append started; the table
    // never held a fourth row.
    query.Cancel();
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.RecNo(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei")).toInt(), 3);
}

TEST_F(DatasetTest, DeleteMovesToTheNextRowOrTheLastOne)
{
    open(QStringLiteral("select * from FenLei"));
    query.setRecNo(2);
    // Deleting C2 at row 2 leaves C3 as the next row. Deleting C3, now the last row, falls back to
    // the new last row, C1.
    query.Delete();
    EXPECT_EQ(current("FenLeiID"), QStringLiteral("C3"));
    query.Delete();
    EXPECT_EQ(current("FenLeiID"), QStringLiteral("C1"));
    query.Delete();
    // Deleting the only row leaves RecNo 0 and an empty result. After that, both Delete and Edit
    // throw, since there is no current row.
    EXPECT_EQ(query.RecNo(), 0);
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei")).toInt(), 0);
    EXPECT_THROW(query.Delete(), EDatabaseError);
    EXPECT_THROW(query.Edit(), EDatabaseError);
}

TEST_F(DatasetTest, RefusedChangesRaiseAndKeepTheEdit)
{
    open(QStringLiteral("select * from JieGou"));
    query.Append();
    query.FieldByName(QStringLiteral("MuLuID")).setAsString("N");
    query.FieldByName(QStringLiteral("FenLeiID")).setAsString("no-such-category");
    // The category does not exist, so the table refuses the row; Post throws but stays in Insert,
    // so the fields can be corrected and posted again.
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.State(), DataSetState::Insert);
    query.FieldByName(QStringLiteral("FenLeiID")).setAsString("C1");
    query.Post();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from JieGou")).toInt(), 1);

    // A row deleted behind the query's back is not silently "saved".
    connection.ExecSQL(QStringLiteral("delete from JieGou"));
    query.Edit();
    query.FieldByName(QStringLiteral("MuLu")).setAsString("x");
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.State(), DataSetState::Edit);
    query.Cancel();

    // Fields need edit or insert state; a closed query refuses everything.
    EXPECT_THROW(query.FieldByName(QStringLiteral("MuLu")).setAsString("x"), EDatabaseError);
    // Once closed, Append throws with the exact message checked below.
    query.Close();
    try {
        query.Append();
        FAIL() << "append on a closed query";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据集未打开，无法执行此操作。"));
    }
}

TEST_F(DatasetTest, ResultsWithoutTheTablesKeyCannotBeChanged)
{
    // Without FenLeiID in the result, the row cannot be found in the table, so Post and Delete
    // both throw. The in-memory edit itself is accepted.
    open(QStringLiteral("select MingCheng from FenLei"));
    query.Edit();
    query.FieldByName(QStringLiteral("MingCheng")).setAsString("x");
    EXPECT_THROW(query.Post(), EDatabaseError);
    query.Cancel();
    EXPECT_THROW(query.Delete(), EDatabaseError);

    // A computed column maps to no table column. Edit is allowed, but setting the field throws and
    // nothing is written.
    open(QStringLiteral("select count(*) as n from FenLei"));
    EXPECT_FALSE(query.FieldUpdatable(0));
    query.Edit();
    EXPECT_THROW(query.FieldByName(QStringLiteral("n")).setAsInteger(0), EDatabaseError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei where MingCheng = 'x'")).toInt(), 0);
}

TEST_F(DatasetTest, OpeningAStatementWithoutRowsRunsNothing)
{
    // Open refuses a statement that returns no rows without running it, so all three categories
    // remain.
    EXPECT_THROW(open(QStringLiteral("delete from FenLei")), EDatabaseError);
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei")).toInt(), 3);
    EXPECT_THROW(open(QStringLiteral("select * from NoSuchTable")), EDatabaseError);
    EXPECT_FALSE(query.Active());
}

TEST_F(DatasetTest, ValuesKeepTheirKinds)
{
    addNode("N", "-1", "C1", "n");
    addItem("T", "N", "t");
    // The explicit length of 11 keeps the bytes after the embedded zero byte.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    addPicture("P", "T", 2, png);
    open(QStringLiteral("select * from TuPian where TiMuID = 'T' order by pos"));
    // The blob is read back byte for byte, and Pos keeps its integer value.
    EXPECT_EQ(query.FieldByName(QStringLiteral("Pic")).AsBytes(), png);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Pos")).AsInteger(), 2);

    // A level typed as text is stored as the number it is.
    open(QStringLiteral("select * from TiMu"));
    query.Edit();
    // A string is given for the level column, but SQLite's typeof shows the stored value is an
    // integer, so the check reads "integer7".
    query.FieldByName(QStringLiteral("Level_TiMu")).setValue(QStringLiteral("7"));
    query.Post();
    EXPECT_EQ(scalar(QStringLiteral("select typeof(Level_TiMu) || Level_TiMu from TiMu")).toString(),
              QStringLiteral("integer7"));
}

TEST_F(DatasetTest, ReOpenQueryHoldsViewsAndAlwaysLetsThemGo)
{
    DatasetModel model(&query);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    open(QStringLiteral("select * from FenLei"));
    // The reset from the first open is discarded, so only ReOpenQuery's resets are counted.
    resets.clear();

    // The query is closed and reopened with its views held, so the model sees one reset rather
    // than one for the close and one for the open.
    ReOpenQuery(&query, QStringLiteral("select * from FenLei where FenLeiID <> 'C1'"));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(query.SQL(), QStringLiteral("select * from FenLei where FenLeiID <> 'C1'"));

    // On a failed open the query is inactive, and the views are still let go. The model empties
    // with a second reset.
    EXPECT_THROW(ReOpenQuery(&query, QStringLiteral("select * from Broken(")), EDatabaseError);
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(query.ControlsDisabled());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.size(), 2);
}

// A change made in the rows is written before they are read again; one that cannot be written keeps the
// rows and the change, and the error reaches the caller. Views get to put an open editor's value in first.
TEST_F(DatasetTest, ReOpenQueryPostsAPendingChangeFirst)
{
    open(QStringLiteral("select * from FenLei order by FenLeiID"));
    int told = 0;
    // updateRecord is emitted before the pending change is posted, so the value this handler sets
    // is the one written.
    QObject::connect(&query, &TUniQuery::updateRecord, &query, [&] {
        ++told;
        query.FieldByName(QStringLiteral("MingCheng")).setAsString("typed");
    });
    query.Edit();
    // ReOpenQuery posts the edit, then reloads with the new order, leaving the current row at the
    // first row of that order, C3.
    ReOpenQuery(&query, QStringLiteral("select * from FenLei order by FenLeiID desc"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'C1'")).toString(),
              QStringLiteral("typed"));
    EXPECT_EQ(current("FenLeiID"), QStringLiteral("C3"));

    // The row is gone from the table meanwhile: the post fails and nothing is reloaded.
    query.Edit();
    connection.ExecSQL(QStringLiteral("delete from FenLei where FenLeiID = 'C3'"));
    EXPECT_THROW(ReOpenQuery(&query, QStringLiteral("select * from FenLei")), EDatabaseError);
    EXPECT_EQ(query.State(), DataSetState::Edit);
    EXPECT_EQ(query.SQL(), QStringLiteral("select * from FenLei order by FenLeiID desc"));
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_FALSE(query.ControlsDisabled());
}

TEST_F(DatasetTest, DeleteCurRecordAsksAndDeletesOnlyOnYes)
{
    // The scripted prompts record every prompt shown and answer yes/no questions from yesNoAnswers
    // in order.
    ScriptedPrompts prompts;
    open(QStringLiteral("select * from FenLei where FenLeiID is null"));
    // With no current row, nothing is asked and nothing is deleted.
    DeleteCurRecord(&query);
    EXPECT_TRUE(prompts.shown.isEmpty());

    open(QStringLiteral("select * from FenLei"));
    prompts.yesNoAnswers = {Prompts::IdNo, Prompts::IdYes};
    // The first answer is No, so all three rows remain. The second is Yes, which deletes the
    // current row, C1.
    DeleteCurRecord(&query);
    EXPECT_EQ(query.RecordCount(), 3);
    DeleteCurRecord(&query);
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei where FenLeiID = 'C1'")).toInt(), 0);
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("是否确认要删除当前记录?"));
    EXPECT_EQ(prompts.shown[0].buttons, Prompts::Buttons::YesNo);
}

TEST_F(DatasetTest, PostDataSetPostsOnlyPendingChanges)
{
    // A closed query, and an open one in Browse, are both left as they are without an error; only
    // a pending edit is posted.
    PostDataSet(&query); // closed: nothing
    open(QStringLiteral("select * from FenLei"));
    PostDataSet(&query);
    EXPECT_EQ(query.State(), DataSetState::Browse);
    query.Edit();
    query.FieldByName(QStringLiteral("MingCheng")).setAsString("renamed");
    PostDataSet(&query);
    EXPECT_EQ(query.State(), DataSetState::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'C1'")).toString(),
              QStringLiteral("renamed"));
}

TEST_F(DatasetTest, ViewsOfOneDataSourceShareTheCurrentRow)
{
    ScriptedPrompts prompts;
    // The data source wraps the query, and one model serves both views. Each view's current index
    // row is RecNo minus 1.
    TDataSource source;
    source.setDataSet(&query);
    QTableView list;
    QTableView card;
    source.model()->bindView(&list);
    source.model()->bindView(&card);
    open(QStringLiteral("select * from FenLei"));
    EXPECT_EQ(list.currentIndex().row(), 0);
    EXPECT_EQ(source.model()->rowCount(), 3);
    EXPECT_EQ(source.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("MingCheng"));

    // Selecting row index 2 in one view moves the query to RecNo 3, and the other view follows.
    list.setCurrentIndex(source.model()->index(2, 1));
    EXPECT_EQ(query.RecNo(), 3);
    EXPECT_EQ(card.currentIndex().row(), 2);

    // Moving the query moves both views to row index 1.
    query.Prior();
    EXPECT_EQ(list.currentIndex().row(), 1);
    EXPECT_EQ(card.currentIndex().row(), 1);

    // An edit in a view goes to the database; rows follow appends and deletes.
    const QModelIndex name = source.model()->index(1, 1);
    // setData on row index 1, the C2 row, edits and posts straight to the table.
    EXPECT_TRUE(source.model()->setData(name, QStringLiteral("改名")));
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei where FenLeiID = 'C2'")).toString(),
              QStringLiteral("改名"));
    // The appended row shows as index 3 and becomes current in the view; Cancel takes it away
    // again.
    query.Append();
    EXPECT_EQ(source.model()->rowCount(), 4);
    EXPECT_EQ(list.currentIndex().row(), 3);
    query.Cancel();
    EXPECT_EQ(source.model()->rowCount(), 3);
    // The current row is C2, so Delete leaves C1 and C3, and index 1 now holds C3.
    query.Delete();
    EXPECT_EQ(source.model()->rowCount(), 2);
    EXPECT_EQ(card.currentIndex().row(), 1);
    EXPECT_EQ(source.model()->data(source.model()->index(1, 0)).toString(), QStringLiteral("C3"));

    // A refused edit is reported and the row keeps its stored value.
    for (const auto &shown : prompts.shown)
        ADD_FAILURE() << shown.text.toStdString();
    prompts.shown.clear();
    // With C3 gone from the table, the edit cannot be posted. setData returns false and shows one
    // error prompt. The query goes back to Browse, and the model shows the value that was read.
    connection.ExecSQL(QStringLiteral("delete from FenLei where FenLeiID = 'C3'"));
    EXPECT_FALSE(source.model()->setData(source.model()->index(1, 1), QStringLiteral("lost")));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(query.State(), DataSetState::Browse);
    EXPECT_EQ(source.model()->data(source.model()->index(1, 1)).toString(), QStringLiteral("英语"));

    // Closing empties the model and leaves no valid current index in the views.
    query.Close();
    EXPECT_EQ(source.model()->rowCount(), 0);
    EXPECT_FALSE(list.currentIndex().isValid());
}

TEST_F(DatasetTest, HeldViewsCatchUpOnceWhenLetGo)
{
    DatasetModel model(&query);
    open(QStringLiteral("select * from FenLei"));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moves(&query, &TUniQuery::currentRowChanged);

    // While controls are disabled, five appends and posts plus a move emit no reset, insert or
    // current-row signal. The model keeps reporting the three rows its views already know.
    query.DisableControls();
    for (int i = 0; i < 5; ++i) {
        query.Append();
        query.FieldByName(QStringLiteral("FenLeiID")).setAsString(QStringLiteral("K%1").arg(i));
        query.Post();
    }
    query.First();
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_TRUE(inserts.isEmpty());
    EXPECT_TRUE(moves.isEmpty());
    // Until then the model keeps to the rows its views were told of.
    EXPECT_EQ(model.rowCount(), 3);
    // Enabling controls catches up with one reset and one current-row change, after which all
    // eight rows are shown.
    query.EnableControls();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(moves.size(), 1);
    EXPECT_EQ(model.rowCount(), 8);
}
