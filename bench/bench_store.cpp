// Loading the item list of one catalogue node into the dataset layer and its model, as every click on a
// node does: "select * from TiMu where MuLuID = %s" for 10^3, 10^4 and 10^5 items with realistic texts.

#include "bench/BenchMain.h"

#include "components/db/DatasetModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "store/uDataSetHelpers.h"
#include "store/udmMain.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const QString Node = QStringLiteral("20130307111231422A4F2C5063E8D4");

const QString Hanzi = QStringLiteral(
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定"
    "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些"
    "然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公"
    "无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将");

QString chinese(QRandomGenerator &random, int length)
{
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(Hanzi.at(int(random.bounded(quint32(Hanzi.size())))));
    return text;
}

// A title, keywords and a content text of the sizes learners type: short titles, a few keywords, a
// paragraph or two with some formulas.
struct ItemText {
    QString topic;
    QString keywords;
    QString content;
};

ItemText makeItem(QRandomGenerator &random, int n)
{
    ItemText item;
    item.topic = QStringLiteral("第%1题 ").arg(n) + chinese(random, 8 + int(random.bounded(24)));
    item.keywords = chinese(random, 2) + QLatin1Char(',') + chinese(random, 3) + QLatin1Char(',') + chinese(random, 2);
    const int paragraphs = 1 + int(random.bounded(3));
    for (int p = 0; p < paragraphs; ++p) {
        item.content += chinese(random, 40 + int(random.bounded(120)));
        item.content += QStringLiteral("：y = %1x² + %2x - %3。\r\n")
                            .arg(random.bounded(9) + 1)
                            .arg(random.bounded(20))
                            .arg(random.bounded(50));
    }
    return item;
}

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

        QRandomGenerator random(20130307);
        Transaction transaction(&connection);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(connection.handle(),
                           "Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                           "values(?,?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        for (int i = 0; i < count + count / 10; ++i) {
            const ItemText item = makeItem(random, i + 1);
            const QByteArray values[] = {
                QStringLiteral("20130307%1%2").arg(i, 9, 10, QLatin1Char('0')).arg(QStringLiteral("A4F2C5063E8D4")).toUtf8(),
                (i < count ? Node : QStringLiteral("other")).toUtf8(),
                QByteArray("2013-03-07"),
                QByteArray(),
                item.topic.toUtf8(),
                item.keywords.toUtf8(),
                item.content.toUtf8(),
            };
            for (int c = 0; c < 7; ++c) {
                if (c == 3)
                    sqlite3_bind_int(insert, c + 1, int(random.bounded(5)));
                else
                    sqlite3_bind_text(insert, c + 1, values[c].constData(), int(values[c].size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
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

double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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
