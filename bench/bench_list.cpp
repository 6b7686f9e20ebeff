// The item list at 10^5 items of 600-byte contents: loading it into the grid and painting it, one filter
// keystroke, sorting by a column, checking every row, and the batch move and delete of 10^4 checked items.
// Each has its anchor in the same run: a plain table view and Qt's sort/filter proxy over the same query,
// the same checks set row by row, the same changes made by one statement per item in one transaction.

#include "bench/BenchMain.h"

#include "components/db/DatasetModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "store/ItemBatch.h"
#include "store/QueryHelpers.h"
#include "store/uIniOptions.h"
#include "store/udmMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

// Rows that fill writes into Node, and the default row limit of load and loaded.
constexpr int ItemCount = 100000;
// Target count of checked rows in checkedKeys. The row step there is recordCount / BatchCount, so
// 10^5 loaded rows give a step of 10 and rows 0, 10, …, 99990, which is 10^4 keys.
constexpr int BatchCount = 10000;
const QString Node = QStringLiteral("20130307111231422A4F2C5063E8D4");
// Second catalogue node. fill gives it a JieGou row but no items, and the batch moves shift the
// checked items between it and Node.
const QString OtherNode = QStringLiteral("20130307111231999B5C3D7074F9E5");

const QString Hanzi = QStringLiteral(
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定"
    "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些"
    "然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公"
    "无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将");

// Each character is drawn uniformly from Hanzi with the caller's generator, so a fixed seed yields
// the same texts on every run.
QString chinese(QRandomGenerator &random, int length)
{
    QString text;
    // Reserving up front keeps append from growing the string step by step.
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(Hanzi.at(int(random.bounded(quint32(Hanzi.size())))));
    return text;
}

// The program folder with a database of 10^5 items in one node (and a few in another), the data module
// open on it, and the item list grid as the list page has it.
class ListFixture
{
public:
    // The prompts, the environment variable, the copied database, the skins and the filled rows
    // are all in place before TdmMain is created, and the grid comes only after the data module
    // whose data source it is bound to.
    ListFixture()
    {
        Prompts::setInstance(&m_prompts);
        qputenv("ZORVENT_HOME", m_dir.path().toLocal8Bit());
        const QString file = m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db"));
        // fill's inserts go into FenLei, JieGou and TiMu, tables that come only from this copy, so
        // a missing file ends the process with status 1.
        if (!QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db"), file)) {
            std::fprintf(stderr, "bench_list: the shipped database is missing; build the program first\n");
            std::exit(1);
        }
        QDir().mkpath(m_dir.filePath(QStringLiteral("Custom")));
        // Only plain files are copied (QDir::Files); subfolders of Custom are left out.
        for (const QString &skin : QDir(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/") + skin, m_dir.filePath(QStringLiteral("Custom/") + skin));
        fill(file);
        // The options object is created only when none exists yet.
        if (!IniOptions)
            IniOptions = new TIniOptions();
        m_dm = std::make_unique<TdmMain>();
        grid = std::make_unique<DataGrid>();
        build(*grid);
        grid->setDataSource(dmMain->dsModule);
        // A fixed size and a shown widget give repaint a real viewport to paint into.
        grid->resize(900, 700);
        grid->show();
    }

    ~ListFixture()
    {
        // The grid goes first because it is bound to the module's data source, then the module,
        // and the prompt instance is cleared last.
        grid.reset();
        m_dm.reset();
        Prompts::setInstance(nullptr);
    }

    static void build(DataGrid &g)
    {
        // Hidden key column; checkedKeys reads the item keys from it.
        GridColumn *c = g.addColumn(QStringLiteral("TiMuID"), QStringLiteral("TiMuID"));
        c->setVisible(false);
        c = g.addColumn(QStringLiteral("XH"));
        c->setCaption(QStringLiteral("*"));
        c->setWidth(20);
        // The row number comes from the row index alone, so row 0 shows "1" whatever the sort or
        // filter.
        c->setDisplayTextHook([](int row, int) { return QString::number(row + 1); });
        c = g.addColumn(QStringLiteral("Sel"));
        c->setCaption(QStringLiteral("选取"));
        c->setKind(GridColumn::Kind::CheckBox);
        c->setWidth(40);
        c = g.addColumn(QStringLiteral("Level"), QStringLiteral("level_TiMu"));
        c->setCaption(QStringLiteral("层级"));
        c->setKind(GridColumn::Kind::Spin);
        c->setWidth(39);
        c = g.addColumn(QStringLiteral("RiQi"), QStringLiteral("RiQi"));
        c->setCaption(QStringLiteral("日期"));
        c->setWidth(48);
        c = g.addColumn(QStringLiteral("Topic"), QStringLiteral("Topic"));
        c->setCaption(QStringLiteral("标题"));
        c->setWidth(159);
        c->setFooterCountFormat(QStringLiteral("共：0题"));
        c = g.addColumn(QStringLiteral("Keywords"), QStringLiteral("Keywords"));
        c->setCaption(QStringLiteral("关键字"));
        c->setWidth(117);
        c = g.addColumn(QStringLiteral("Operate"));
        c->setCaption(QStringLiteral("操作"));
        c->setKind(GridColumn::Kind::Buttons);
        c->setButtons({QStringLiteral("编辑"), QStringLiteral("删除")});
        c->setWidth(71);
        g.setMultiSelect(true);
        g.setFooterVisible(true);
        // The filter row is where BM_FilterKeystroke_Grid puts its patterns through
        // setFilterRowText.
        g.setFilterRowVisible(true);
        g.setFilterRowHint(QStringLiteral("单击此处输入检索条件，%代表任意字符"));
        g.setColumnAutoWidth(true);
    }

    // The list loaded with `rows` of the items, unless it holds them already.
    void loaded(int rows = ItemCount)
    {
        // Any other count reloads. After the 10^4 filter run, for example, the next benchmark sees
        // 10000 instead of 100000 and loads the full list again.
        if (grid->model()->recordCount() != rows)
            load(rows);
    }
    void load(int rows = ItemCount)
    {
        // The limit caps the rows. With the default it equals ItemCount and so covers every item
        // in Node.
        ReOpenQuery(dmMain->qryModule,
                    FormatSQL(QStringLiteral("select * from TiMu where MuLuID = %s limit %d"), {Node, rows}));
    }
    GridColumn *column(const char *name) const { return grid->column(QString::fromLatin1(name)); }

    std::unique_ptr<DataGrid> grid;

private:
    static void fill(const QString &file)
    {
        TUniConnection connection;
        connection.setDatabase(file);
        // The cipher is set on this connection before it runs any statement.
        useItemDatabaseCipher(connection);
        // Category 'F', which both JieGou rows below refer to.
        connection.ExecSQL(QStringLiteral("insert into FenLei values('F','数学')"));
        for (const QString &node : {Node, OtherNode})
            connection.ExecSQL(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,'-1',%s,'F')"),
                                         {node, QStringLiteral("第一章 二次函数")}));
        // A fixed seed makes every run fill the same contents, so timings of separate runs
        // compare.
        QRandomGenerator random(20130307);
        // All 10^5 inserts share one transaction and are committed once, after the loop.
        Transaction transaction(&connection);
        // Prepared once. Each row binds its seven values, steps, and resets so the same statement
        // can take the next row.
        SqliteStatement insert(connection.handle(),
                               QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                              "values(?,?,?,?,?,?,?)"));
        for (int i = 0; i < ItemCount; ++i) {
            // About 600 bytes of content: 190 characters of Chinese and a formula.
            const QString content = chinese(random, 190) + QStringLiteral("：y = %1x² + %2x - %3。")
                                                             .arg(random.bounded(9) + 1)
                                                             .arg(random.bounded(20))
                                                             .arg(random.bounded(50));
            // The index is padded to nine digits inside a fixed prefix and suffix, so each key is
            // unique. For example, i = 42 gives "20130307000000042A4F2C5063E8D4".
            insert.bind(1, QStringLiteral("20130307%1A4F2C5063E8D4").arg(i, 9, 10, QLatin1Char('0')));
            insert.bind(2, Node);
            // Month is 1 + i % 12 and day is 1 + i % 28, both padded. For example, i = 13 gives
            // month 02 and day 14.
            insert.bind(3, QStringLiteral("2013-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            // bounded(5) gives 0..4, so levels run 1..5.
            insert.bind(4, qlonglong(1 + random.bounded(5)));
            // Titles read "第N题 " followed by 8 to 31 random characters, since bounded(24) gives
            // 0..23. So "第1%" matches every N starting with 1, and "第99999题%" only i = 99998.
            insert.bind(5, QStringLiteral("第%1题 ").arg(i + 1) + chinese(random, 8 + int(random.bounded(24))));
            insert.bind(6, chinese(random, 2) + QLatin1Char(',') + chinese(random, 3));
            insert.bind(7, content);
            insert.step();
            insert.reset();
        }
        transaction.Commit();
    }

    // QTemporaryDir removes the folder and its database when the fixture is destroyed.
    QTemporaryDir m_dir;
    QuietPrompts m_prompts;
    std::unique_ptr<TdmMain> m_dm;
};

ListFixture &fixture()
{
    // One fixture is built on first use and shared by every benchmark. Sorts, filters and checks
    // left by one benchmark stay for the next unless it clears them.
    static ListFixture *instance = nullptr;
    if (!instance) {
        instance = new ListFixture;
        // Gone before the application object: the grid is a widget.
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

void paint(QWidget *widget)
{
    // repaint paints at once, unlike update, so the paint falls inside the timed loop.
    widget->repaint();
}

// ---- load and first paint ------------------------------------------------------------------------------

void BM_LoadAndPaint_Grid(benchmark::State &state)
{
    ListFixture &f = fixture();
    QElapsedTimer first;
    // The first load and paint are timed on their own, outside the iterations, as first_ms.
    first.start();
    f.load();
    paint(f.grid->tableView()->viewport());
    state.counters["first_ms"] = double(first.elapsed());
    for (auto _ : state) {
        f.load();
        paint(f.grid->tableView()->viewport());
    }
    // Taken after the loop, from the last load.
    state.counters["rows"] = f.grid->model()->displayedCount();
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_LoadAndPaint_Grid)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Anchor: the same query into a plain table view bound to the query's model.
void BM_LoadAndPaint_PlainTableView(benchmark::State &state)
{
    ListFixture &f = fixture();
    // The grid is unbound so that only the plain view follows the model. It is bound again at the
    // end for the later benchmarks.
    f.grid->setDataSource(nullptr);
    QTableView view;
    view.resize(900, 700);
    view.show();
    dmMain->dsModule->model()->bindView(&view);
    for (auto _ : state) {
        f.load();
        paint(view.viewport());
    }
    // The view lets go of the model before it is destroyed at the end of the scope.
    view.setModel(nullptr);
    f.grid->setDataSource(dmMain->dsModule);
}
BENCHMARK(BM_LoadAndPaint_PlainTableView)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// What the loaded list takes: resident memory with the rows in the grid and after they have gone.
void BM_ListMemory(benchmark::State &state)
{
    ListFixture &f = fixture();
    for (auto _ : state)
        f.load();
    const double loaded = residentMegabytes();
    // fill gives every item a key, so this query returns no rows and the list's memory is
    // released. malloc_trim hands the freed heap back so that resident size drops.
    ReOpenQuery(dmMain->qryModule, QStringLiteral("select * from TiMu where TiMuID is null"));
    malloc_trim(0);
    // Memory of the list is resident size with the rows minus resident size without them.
    state.counters["list_MB"] = loaded - residentMegabytes();
    state.counters["rss_MB"] = loaded;
    // Reloads the full list for the benchmarks that follow.
    f.load();
}
BENCHMARK(BM_ListMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- filter keystroke ----------------------------------------------------------------------------------

const char *const Patterns[] = {"%的%", "%一是%", "%在不了%", "第1%", "%学法%", "第99999题%"};

// For 10^4 and 10^5 rows: the time should grow with the rows, not faster. The filter alone is reported
// too, for the first keystroke on the loaded list (which reads the column's texts) and on average.
void BM_FilterKeystroke_Grid(benchmark::State &state)
{
    ListFixture &f = fixture();
    // range(0) is 10000 or ItemCount, and loaded reloads whenever the count differs.
    f.loaded(int(state.range(0)));
    GridColumn *topic = f.column("Topic");
    QElapsedTimer clock;
    double filtering = 0;
    int i = 0;
    for (auto _ : state) {
        clock.start();
        // Only this call is timed into filtering; the paint below is not.
        f.grid->setFilterRowText(topic, QString::fromUtf8(Patterns[i++ % 6]));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        filtering += ms;
        // i is already incremented here, so i == 1 marks the first keystroke.
        if (i == 1)
            state.counters["first_filter_ms"] = ms;
        paint(f.grid->tableView()->viewport());
    }
    // Average over all iterations, 30 here.
    state.counters["filter_ms"] = filtering / i;
    // Later benchmarks get the unfiltered list back.
    f.grid->model()->clearFilter();
}
BENCHMARK(BM_FilterKeystroke_Grid)->Arg(10000)->Arg(ItemCount)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// Anchor: Qt's proxy filtering the same rows with the same patterns as wildcards.
void BM_FilterKeystroke_QtProxy(benchmark::State &state)
{
    ListFixture &f = fixture();
    f.loaded();
    DatasetModel *source = dmMain->dsModule->model();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(source);
    proxy.setFilterKeyColumn(source->fieldColumn(QStringLiteral("Topic")));
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTableView view;
    view.setModel(&proxy);
    view.resize(900, 700);
    view.show();
    int i = 0;
    for (auto _ : state) {
        QString pattern = QString::fromUtf8(Patterns[i++ % 6]);
        // The grid's '%' becomes the proxy's '*'; for example, "%的%" becomes "*的*".
        pattern.replace(QLatin1Char('%'), QLatin1Char('*'));
        proxy.setFilterWildcard(pattern);
        paint(view.viewport());
    }
}
BENCHMARK(BM_FilterKeystroke_QtProxy)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// ---- sort ----------------------------------------------------------------------------------------------

void BM_SortByTitle_Grid(benchmark::State &state)
{
    ListFixture &f = fixture();
    f.loaded();
    GridColumn *topic = f.column("Topic");
    int i = 0;
    for (auto _ : state) {
        // i = 0 sorts ascending and i = 1 descending, so each iteration reverses the order the
        // previous one left.
        f.grid->model()->sortBy(topic, i++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        paint(f.grid->tableView()->viewport());
    }
    // Later benchmarks get the list back in query order.
    f.grid->model()->clearSort();
}
BENCHMARK(BM_SortByTitle_Grid)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

void BM_SortByLevel_Grid(benchmark::State &state)
{
    ListFixture &f = fixture();
    f.loaded();
    GridColumn *level = f.column("Level");
    int i = 0;
    for (auto _ : state) {
        f.grid->model()->sortBy(level, i++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        paint(f.grid->tableView()->viewport());
    }
    f.grid->model()->clearSort();
}
BENCHMARK(BM_SortByLevel_Grid)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// Anchor: Qt's proxy sorting the same titles, locale-aware as the grid does.
void BM_SortByTitle_QtProxy(benchmark::State &state)
{
    ListFixture &f = fixture();
    f.loaded();
    DatasetModel *source = dmMain->dsModule->model();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(source);
    // Matches the grid's locale-aware comparison of titles.
    proxy.setSortLocaleAware(true);
    QTableView view;
    view.setModel(&proxy);
    view.resize(900, 700);
    view.show();
    const int column = source->fieldColumn(QStringLiteral("Topic"));
    int i = 0;
    for (auto _ : state) {
        proxy.sort(column, i++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        paint(view.viewport());
    }
}
BENCHMARK(BM_SortByTitle_QtProxy)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// ---- select all ----------------------------------------------------------------------------------------

void BM_SelectAll_Grid(benchmark::State &state)
{
    ListFixture &f = fixture();
    f.loaded();
    GridColumn *check = f.column("Sel");
    int i = 0;
    for (auto _ : state) {
        // Values alternate 0, 1, 0, …, so each iteration flips every row's check.
        f.grid->model()->setAllValues(check, i++ % 2);
        paint(f.grid->tableView()->viewport());
    }
}
BENCHMARK(BM_SelectAll_Grid)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Anchor: the same checks set row by row, each one told to the view.
void BM_SelectAll_RowByRow(benchmark::State &state)
{
    ListFixture &f = fixture();
    f.loaded();
    GridColumn *check = f.column("Sel");
    GridModel *model = f.grid->model();
    int i = 0;
    for (auto _ : state) {
        const int value = i++ % 2;
        // Each row is one setValue call; recordCount is read again on every pass.
        for (int row = 0; row < model->recordCount(); ++row)
            model->setValue(row, check, value);
        paint(f.grid->tableView()->viewport());
    }
}
BENCHMARK(BM_SelectAll_RowByRow)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// ---- batch changes -------------------------------------------------------------------------------------

// The keys of 10^4 checked rows, as the batch commands collect them from the grid.
QStringList checkedKeys(ListFixture &f)
{
    f.loaded();
    GridModel *model = f.grid->model();
    GridColumn *check = f.column("Sel");
    GridColumn *key = f.column("TiMuID");
    // Clearing every check first leaves only the rows chosen below checked.
    model->setAllValues(check, 0);
    std::vector<int> rows;
    for (int row = 0; row < model->recordCount(); row += model->recordCount() / BatchCount)
        rows.push_back(row);
    // All chosen rows are checked in one call.
    model->setValues(check, rows, 1);
    QStringList keys;
    for (int row = 0; row < model->recordCount(); ++row) {
        const QVariant v = model->value(row, check);
        // Rows with no value or a zero count as unchecked.
        if (v.isValid() && v.toInt() != 0)
            keys.append(model->value(row, key).toString());
    }
    return keys;
}

void BM_BatchMove10k(benchmark::State &state)
{
    ListFixture &f = fixture();
    // The full list is reloaded before the keys are collected from it.
    f.load();
    const QStringList keys = checkedKeys(f);
    int i = 0;
    for (auto _ : state)
        MoveItems(keys, i++ % 2 ? Node : OtherNode);
    state.counters["items"] = keys.size();
    // Puts the items back in Node whatever the iteration count left, so later benchmarks see all
    // 10^5 items in one node.
    MoveItems(keys, Node);
}
BENCHMARK(BM_BatchMove10k)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// Anchor: one statement per item, all in one transaction.
void BM_BatchMove10k_StatementPerItem(benchmark::State &state)
{
    ListFixture &f = fixture();
    const QStringList keys = checkedKeys(f);
    int i = 0;
    for (auto _ : state) {
        // One transaction and one prepared statement per iteration. The transaction commits after
        // all 10^4 updates.
        Transaction transaction(dmMain->conMain);
        SqliteStatement update(dmMain->conMain->handle(), QStringLiteral("update TiMu set MuLuID=? where TiMuID=?"));
        const QString node = i++ % 2 ? Node : OtherNode;
        for (const QString &key : keys) {
            update.bind(1, node);
            update.bind(2, key);
            update.step();
            update.reset();
        }
        transaction.Commit();
    }
    MoveItems(keys, Node);
}
BENCHMARK(BM_BatchMove10k_StatementPerItem)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// Deleted items come back from a copy between the runs, each in its old place (its row id): put back at
// the end of the table, they would lie together there, and every later run would delete from a few
// neighbouring pages what a learner's list has scattered over the whole file.
void keepItems()
{
    // The copy is made once per process and shared by both delete benchmarks, so both restore from
    // the same rows.
    static bool kept = false;
    if (!kept)
        RunSQL(QStringLiteral("create temp table Kept as select rowid as KeptRowId, * from TiMu"));
    kept = true;
}

void restoreDeleted()
{
    // Only items whose key is missing from TiMu are put back, each under its old row id, so rows
    // that were not deleted are not duplicated.
    RunSQL(QStringLiteral("insert into TiMu(rowid,TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong,BeiZhu) "
                          "select KeptRowId,TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong,BeiZhu from Kept "
                          "where TiMuID not in (select TiMuID from TiMu)"));
}

void BM_BatchDelete10k(benchmark::State &state)
{
    ListFixture &f = fixture();
    f.load();
    const QStringList keys = checkedKeys(f);
    keepItems();
    for (auto _ : state) {
        // Only the delete is timed; the restore runs with timing paused.
        DeleteItems(keys);
        state.PauseTiming();
        restoreDeleted();
        state.ResumeTiming();
    }
    state.counters["items"] = keys.size();
}
BENCHMARK(BM_BatchDelete10k)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_BatchDelete10k_StatementPerItem(benchmark::State &state)
{
    ListFixture &f = fixture();
    const QStringList keys = checkedKeys(f);
    keepItems();
    for (auto _ : state) {
        {
            Transaction transaction(dmMain->conMain);
            SqliteStatement remove(dmMain->conMain->handle(), QStringLiteral("delete from TiMu where TiMuID=?"));
            for (const QString &key : keys) {
                remove.bind(1, key);
                remove.step();
                remove.reset();
            }
            transaction.Commit();
        }
        state.PauseTiming();
        restoreDeleted();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BatchDelete10k_StatementPerItem)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

} // namespace

ZORVENT_BENCHMARK_MAIN()
