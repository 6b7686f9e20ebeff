// The catalogue tree of one category with 5,000 nodes: read from the database, built into a tree, fully
// expanded and laid out, as the navigation frame does on every category change. Four shapes, children
// stored before their parents in the deep ones: wide (50 nodes with 99 children each), deep (50 chains
// of 100 levels), bushy (8 children per node, five levels) and chain (one chain 5,000 levels down, far
// beyond any real catalogue; the tree view's own layout grows with the square of the depth, so the tree
// list lays it out once per load and draws only the branch levels inside the viewport).
//
// Also the question before a node is deleted: the items and pictures of a whole subtree counted, with four
// items of one picture each under every node of the bushy and the chain shape.

#include "bench/BenchMain.h"

#include "components/db/DBTreeModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TcxDBTreeList.h"
#include "store/DatabaseCipher.h"
#include "store/QueryHelpers.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <stdexcept>

namespace {

constexpr int NodeCount = 5000;

enum Shape { Wide, Deep, Bushy, Chain };

// The tree list with its lazy layout run at once, so the measurement includes it.
class MeasuredTree : public TcxDBTreeList
{
public:
    using TcxDBTreeList::executeDelayedItemsLayout;
};

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// A database of the program with one category per shape.
void createDatabase(const QString &fileName)
{
    const SqliteHandle handle = createBenchDatabase(fileName);
    sqlite3 *db = handle.get();

    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, "insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(?,?,?,?)", -1, &insert, nullptr),
          db);
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
    const auto add = [&](const QString &key, const QString &parent, const QString &category) {
        const QByteArray k = key.toUtf8(), p = parent.toUtf8(), c = category.toUtf8();
        const QByteArray name = QStringLiteral("第%1节").arg(key).toUtf8();
        sqlite3_bind_text(insert, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    };
    for (const char *category : {"wide", "deep", "bushy", "chain"}) {
        check(sqlite3_exec(db, QStringLiteral("insert into FenLei values('%1','%1')").arg(QLatin1String(category)).toUtf8(),
                           nullptr, nullptr, nullptr),
              db);
    }
    // Keys as long as the program's own.
    const auto key = [](const char *shape, int i) { return QStringLiteral("%1%2").arg(QLatin1String(shape)).arg(i, 26, 10, QLatin1Char('0')); };
    for (int i = 0; i < NodeCount; ++i)
        add(key("wide", i), i % 100 == 0 ? QStringLiteral("-1") : key("wide", i - i % 100), QStringLiteral("wide"));
    for (int i = NodeCount - 1; i >= 0; --i)
        add(key("deep", i), i % 100 == 0 ? QStringLiteral("-1") : key("deep", i - 1), QStringLiteral("deep"));
    for (int i = 0; i < NodeCount; ++i)
        add(key("bsh", i), i == 0 ? QStringLiteral("-1") : key("bsh", (i - 1) / 8), QStringLiteral("bushy"));
    for (int i = NodeCount - 1; i >= 0; --i)
        add(key("chn", i), i == 0 ? QStringLiteral("-1") : key("chn", i - 1), QStringLiteral("chain"));
    // Items with a picture of a kilobyte each; the count reads no picture, but the table has its real size.
    check(sqlite3_exec(db,
                       "insert into TiMu(TiMuID,MuLuID,Topic,NeiRong) select j.MuLuID || '-' || n.i, j.MuLuID,"
                       " '题目', hex(randomblob(100)) from JieGou j,"
                       " (select 1 as i union all select 2 union all select 3 union all select 4) n"
                       " where j.FenLeiID in ('bushy','chain');"
                       "insert into TuPian(TuPianID,TiMuID,Pos,Pic) select TiMuID, TiMuID, 0, randomblob(1024) from TiMu;",
                       nullptr, nullptr, nullptr),
          db);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(insert);
}

// The database and the query, made once for the process. The tree list belongs to each benchmark run:
// widgets must be gone before the application object is.
class Catalogue
{
public:
    Catalogue()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString file = m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db"));
        createDatabase(file);
        useItemDatabaseCipher(m_connection);
        m_connection.setDatabase(file);
        m_connection.Open();
        m_query.setConnection(&m_connection);
        m_source.setDataSet(&m_query);
    }

    void load(const QString &category)
    {
        ReOpenQuery(&m_query, FormatSQL(QStringLiteral("select * from JieGou where FenLeiID = %s"), {category}));
    }

    TDataSource *source() { return &m_source; }
    int nodes() const { return m_query.RecordCount(); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    TUniConnection m_connection;
    TUniQuery m_query;
    TDataSource m_source;
};

// A tree list set up as the navigation frame sets up its own.
class Tree
{
public:
    explicit Tree(TDataSource *source)
    {
        m_tree.setKeyField(QStringLiteral("MuLuID"));
        m_tree.setParentField(QStringLiteral("PID"));
        m_tree.setRootValue(QStringLiteral("-1"));
        m_tree.setVisibleFields({QStringLiteral("MuLu")});
        m_tree.setMultiSelect(true);
        m_tree.resize(300, 600);
        m_tree.show();
        m_tree.setDataSource(source);
    }

    void showAll()
    {
        m_tree.FullExpand();
        m_tree.executeDelayedItemsLayout();
        m_tree.viewport()->grab();
    }

    // Builds the tree again from the rows already read.
    void rebuild(TDataSource *source)
    {
        m_tree.setDataSource(nullptr);
        m_tree.setDataSource(source);
        showAll();
    }

private:
    MeasuredTree m_tree;
};

Catalogue &catalogue()
{
    static Catalogue instance;
    return instance;
}

QString categoryOf(Shape shape)
{
    switch (shape) {
    case Wide:
        return QStringLiteral("wide");
    case Deep:
        return QStringLiteral("deep");
    case Bushy:
        return QStringLiteral("bushy");
    case Chain:
        return QStringLiteral("chain");
    }
    return {};
}

// A category change: the catalogue read, built, expanded and laid out.
void BM_LoadAndExpand(benchmark::State &state)
{
    const QString category = categoryOf(Shape(state.range(0)));
    Catalogue &c = catalogue();
    Tree tree(c.source());
    for (auto _ : state) {
        c.load(category);
        tree.showAll();
    }
    state.counters["nodes"] = c.nodes();
    state.SetLabel(category.toStdString());
}
BENCHMARK(BM_LoadAndExpand)->DenseRange(Wide, Chain)->Unit(benchmark::kMillisecond);

// The tree alone: built from rows in memory, expanded and laid out.
void BM_BuildAndExpand(benchmark::State &state)
{
    const QString category = categoryOf(Shape(state.range(0)));
    Catalogue &c = catalogue();
    c.load(category);
    Tree tree(c.source());
    for (auto _ : state)
        tree.rebuild(c.source());
    state.counters["nodes"] = c.nodes();
    state.SetLabel(category.toStdString());
}
BENCHMARK(BM_BuildAndExpand)->DenseRange(Wide, Chain)->Unit(benchmark::kMillisecond);

// The data module on the benchmark's database, for the program's own statements.
class Module
{
public:
    Module()
    {
        Prompts::setInstance(&m_prompts);
        catalogue();
        installFirstStartSkin(catalogue().folder());
        qputenv("ZORVENT_HOME", catalogue().folder().toUtf8());
        m_module = std::make_unique<TdmMain>();
    }

private:
    QuietPrompts m_prompts;
    std::unique_ptr<TdmMain> m_module;
};

Module &module()
{
    static Module instance;
    return instance;
}

QString rootOf(Shape shape)
{
    return QStringLiteral("%1%2").arg(shape == Bushy ? QStringLiteral("bsh") : QStringLiteral("chn")).arg(0, 26, 10, QLatin1Char('0'));
}

// The question before deleting the root: 20,000 items and pictures below 5,000 nodes, counted by walking
// the subtree.
void BM_CountSubtree(benchmark::State &state)
{
    module();
    const Shape shape = Shape(state.range(0));
    NodeContents contents;
    for (auto _ : state)
        contents = ContentsOfNode(rootOf(shape), categoryOf(shape));
    state.counters["items"] = double(contents.items);
    state.counters["pictures"] = double(contents.pictures);
    state.SetLabel(categoryOf(shape).toStdString());
}
BENCHMARK(BM_CountSubtree)->Arg(Bushy)->Arg(Chain)->Unit(benchmark::kMillisecond);

// Anchor: the same items and pictures counted by their category, without walking any tree.
void BM_CountSubtreeAnchorByCategory(benchmark::State &state)
{
    module();
    const Shape shape = Shape(state.range(0));
    qint64 items = 0;
    for (auto _ : state) {
        const auto query = OpenSQL(FormatSQL(
            QStringLiteral("select (select count(*) from TiMu t join JieGou j on j.MuLuID = t.MuLuID where j.FenLeiID = %s), "
                           "(select count(*) from TuPian p join TiMu t on t.TiMuID = p.TiMuID "
                           "join JieGou j on j.MuLuID = t.MuLuID where j.FenLeiID = %s)"),
            {categoryOf(shape), categoryOf(shape)}));
        items = query->Fields(0).AsLargeInt();
    }
    state.counters["items"] = double(items);
    state.SetLabel(categoryOf(shape).toStdString());
}
BENCHMARK(BM_CountSubtreeAnchorByCategory)->Arg(Bushy)->Arg(Chain)->Unit(benchmark::kMillisecond);

} // namespace

ZORVENT_BENCHMARK_MAIN()
