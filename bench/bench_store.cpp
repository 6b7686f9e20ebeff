// Loading the item list of one catalogue node into the dataset layer and its model, as every click on a
// node does: "select * from TiMu where MuLuID = %s" for 10^3, 10^4 and 10^5 items with realistic texts.

#include "bench/BenchItems.h"
#include "bench/BenchMain.h"

#include "components/db/DatasetModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "store/QueryHelpers.h"
#include "store/udmMain.h"

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const QString Node = QStringLiteral("20130307111231422A4F2C5063E8D4");

// One database per size, made once: a copy of the shipped empty database filled with items of one node.
class ItemDatabase
{
public:
    explicit ItemDatabase(int count)
    {
        const QString shipped = QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db");
        m_file = m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db"));
        if (!QFile::copy(shipped, m_file)) {
            std::fprintf(stderr, "bench_store: %s is missing; build the program first\n", qPrintable(shipped));
            std::exit(1);
        }
        connection.setDatabase(m_file);
        useItemDatabaseCipher(connection);
        connection.ExecSQL(QStringLiteral("insert into FenLei values('F','数学')"));
        connection.ExecSQL(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,'-1',%s,'F')"),
                                     {Node, QStringLiteral("第一章 二次函数")}));
        // A second node, so the query has to pick its rows out.
        connection.ExecSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('other','-1','其他','F')"));

        Transaction transaction(&connection);
        BenchItems::ItemWriter items(connection.handle());
        for (int i = 0; i < count + count / 10; ++i) {
            items.write(QStringLiteral("20130307%1%2").arg(i, 9, 10, QLatin1Char('0')).arg(QStringLiteral("A4F2C5063E8D4")),
                        i < count ? Node : QStringLiteral("other"), i + 1);
        }
        transaction.Commit();
        // The program starts with a freshly opened connection as well.
        connection.Close();
        connection.Open();
    }

    TUniConnection connection;

private:
    QTemporaryDir m_dir;
    QString m_file;
};

ItemDatabase &database(int count)
{
    static std::map<int, std::unique_ptr<ItemDatabase>> databases;
    auto &slot = databases[count];
    if (!slot)
        slot = std::make_unique<ItemDatabase>(count);
    return *slot;
}

double peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_LoadItemListOfOneNode(benchmark::State &state)
{
    const int count = int(state.range(0));
    ItemDatabase &db = database(count);
    const QString sql = FormatSQL(QStringLiteral("select * from TiMu where MuLuID = %s"), {Node});

    // The item list as the main window has it: the query, its data source's model and a bound list view.
    TUniQuery qryModule;
    qryModule.setConnection(&db.connection);
    TDataSource dsModule;
    dsModule.setDataSet(&qryModule);
    QTableView list;
    dsModule.model()->bindView(&list);

    for (auto _ : state) {
        ReOpenQuery(&qryModule, sql);
        benchmark::DoNotOptimize(dsModule.model()->rowCount());
    }
    if (qryModule.RecordCount() != count || dsModule.model()->rowCount() != count)
        state.SkipWithError("wrong number of rows");
    // What the loaded list itself takes: resident memory with it and after it has gone.
    const double loaded = residentMegabytes();
    qryModule.Close();
    malloc_trim(0);
    state.counters["rows"] = count;
    state.counters["list_MB"] = loaded - residentMegabytes();
    state.counters["rss_MB"] = loaded;
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(BM_LoadItemListOfOneNode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVENT_BENCHMARK_MAIN();
