// From the splash closing to the main window showing its list: the data module (settings, skin, database),
// the main window with its ribbon, pages and icons, the progress window, the first show with the return to
// the last category and node, and the first paint of the node's 10,000 items.
//
// Two anchors in the same run: the database work alone (open the file, read the node's items into the item
// query), and a plain Qt window that shows the same rows in a table over a standard item model.
//
// The first, cold call of the process (icon theme, fonts, style sheet met for the first time) is reported as
// the counter first_ms of the main benchmark.

#include "bench/BenchMain.h"

#include "app/uZorventMain.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridModel.h"
#include "store/DatabaseCipher.h"
#include "store/QueryHelpers.h"
#include "store/uIniOptions.h"
#include "store/uPublic_Progress.h"
#include "store/udmMain.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int ItemCount = 10000;
const QString Category = QStringLiteral("bench-category-000000000000000");
const QString Node = QStringLiteral("bench-node-000000000000000005");

QString sourceFile(const QString &relative)
{
    return QStringLiteral(ZORVENT_SOURCE_DIR "/") + relative;
}

// A program folder: the skins, the settings naming the stored category and node, and a database of 20
// catalogue nodes whose fifth holds the 10,000 items, each with a 600-character content, varied titles and
// keywords.
class StartupEnvironment
{
public:
    StartupEnvironment()
    {
        Prompts::setInstance(&m_prompts);
        qputenv("ZORVENT_HOME", m_home.path().toUtf8());
        QDir home(m_home.path());
        home.mkpath(QStringLiteral("Custom"));
        for (const QString &skin : QDir(sourceFile(QStringLiteral("assets/Custom"))).entryList({QStringLiteral("*.skinres")}))
            QFile::copy(sourceFile(QStringLiteral("assets/Custom/")) + skin, home.filePath(QStringLiteral("Custom/")) + skin);
        QFile ini(home.filePath(QStringLiteral("Zorvent_Config.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[System]\nSkin=Office2010Blue.skinres\n[Const]\nCurFenLeiID=%1\nCurMuLuID=%2\n")
                      .arg(Category, Node)
                      .toUtf8());
        ini.close();
        createDatabase(home.filePath(QStringLiteral("Quelmar_Zorvent.db")));
    }

    QString database() const { return m_home.filePath(QStringLiteral("Quelmar_Zorvent.db")); }

private:
    static void check(int rc, sqlite3 *db)
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
            std::fprintf(stderr, "cannot create the database: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
    }

    static void createDatabase(const QString &fileName)
    {
        const SqliteHandle db = createBenchDatabase(fileName);
        sqlite3 *raw = db.get();
        check(sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr), raw);
        check(sqlite3_exec(raw, FormatSQL(QStringLiteral("insert into FenLei values(%s,'高中数学')"), {Category}).toUtf8(),
                           nullptr, nullptr, nullptr),
              raw);
        for (int n = 0; n < 20; ++n) {
            const QString node = QStringLiteral("bench-node-%1").arg(n, 18, 10, QLatin1Char('0'));
            check(sqlite3_exec(raw,
                               FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,'-1',%s,%s)"),
                                         {node, QStringLiteral("第%1章").arg(n + 1), Category})
                                   .toUtf8(),
                               nullptr, nullptr, nullptr),
                  raw);
        }
        sqlite3_stmt *insert = nullptr;
        check(sqlite3_prepare_v2(raw,
                                 "insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) values(?,?,?,?,?,?,?)",
                                 -1, &insert, nullptr),
              raw);
        const QStringList topics = {"函数的单调性与导数", "Present perfect tense", "牛顿第二定律的应用",
                                    "古诗词鉴赏：意象与意境", "有机化学反应类型", "Vocabulary: environment"};
        const QString content = QStringLiteral("已知函数f(x)=x³−3x，求f(x)的单调区间与极值。解：f′(x)=3x²−3。").repeated(20).left(600);
        const QByteArray node = Node.toUtf8();
        for (int i = 0; i < ItemCount; ++i) {
            const QByteArray key = QStringLiteral("2013030712000000%1").arg(i, 14, 10, QLatin1Char('0')).toUtf8();
            const QByteArray date = QStringLiteral("2013-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')).toUtf8();
            const QByteArray topic = (topics[i % topics.size()] + QStringLiteral("（第%1题）").arg(i + 1)).toUtf8();
            const QByteArray keywords = QStringLiteral("复习,第%1单元").arg(i % 9 + 1).toUtf8();
            const QByteArray text = content.toUtf8();
            sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, node.constData(), int(node.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, i % 5);
            sqlite3_bind_text(insert, 5, topic.constData(), int(topic.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, keywords.constData(), int(keywords.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(insert), raw);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr), raw);
    }

    QuietPrompts m_prompts;
    QTemporaryDir m_home;
};

StartupEnvironment &environment()
{
    static StartupEnvironment env;
    return env;
}

// Lets the events of the show run until the window's list holds every item, then paints the window.
bool showUntilListed(QWidget &window, const QAbstractItemModel *list)
{
    QElapsedTimer clock;
    clock.start();
    while (list->rowCount() < ItemCount) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    window.grab();
    return true;
}

// What the program does between the splash's closing and the list on the screen.
struct Started {
    std::unique_ptr<TdmMain> dataModule;
    std::unique_ptr<TfrmZorventMain> window;
    std::unique_ptr<TfrmPublic_Progress> progress;
};

bool startProgram(Started &started)
{
    started.dataModule = std::make_unique<TdmMain>();
    started.window = std::make_unique<TfrmZorventMain>();
    started.progress = std::make_unique<TfrmPublic_Progress>();
    started.window->resize(1280, 800);
    started.window->show();
    // The list shows the rows that its filter lets through: all of them here.
    return showUntilListed(*started.window, started.window->grdTiLuList->model());
}

void BM_SplashClosedToListShown(benchmark::State &state)
{
    environment();
    double first = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Started started;
        if (!startProgram(started)) {
            state.SkipWithError("the list did not fill");
            return;
        }
        if (first < 0)
            first = double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        started.progress.reset();
        started.window.reset();
        started.dataModule.reset();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = first;
    state.counters["items"] = ItemCount;
}
BENCHMARK(BM_SplashClosedToListShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Opens the database and reads the stored node's items, as the program does.
void readItems(TUniConnection &connection, TUniQuery &items)
{
    connection.setSpecificOption(TUniConnection::EncryptionKeyOption, QString::fromLatin1(DatabaseKey));
    connection.setCipherFormat(DatabaseCipherCompatibility, DatabasePageSize);
    connection.setDatabase(environment().database());
    connection.Open();
    items.setConnection(&connection);
    ReOpenQuery(&items, FormatSQL(QStringLiteral("select * from TiMu where MuLuID = %s"), {Node}));
}

// Anchor: the database work alone, the least any window showing these items must do.
void BM_AnchorOpenAndReadItems(benchmark::State &state)
{
    environment();
    for (auto _ : state) {
        TUniConnection connection;
        TUniQuery items;
        readItems(connection, items);
        if (items.RecordCount() != ItemCount)
            state.SkipWithError("wrong item count");
    }
}
BENCHMARK(BM_AnchorOpenAndReadItems)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Anchor: a plain Qt window of the same size showing the same rows, read the same way, in a table over a
// standard item model.
void BM_AnchorPlainWindowWithTable(benchmark::State &state)
{
    environment();
    for (auto _ : state) {
        TUniConnection connection;
        TUniQuery items;
        readItems(connection, items);
        QMainWindow window;
        auto *table = new QTableView(&window);
        auto *model = new QStandardItemModel(items.RecordCount(), 5, table);
        const char *fields[] = {"Level_TiMu", "RiQi", "Topic", "Keywords", "TiMuID"};
        int row = 0;
        for (items.First(); !items.Eof(); items.Next(), ++row) {
            for (int c = 0; c < 5; ++c)
                model->setItem(row, c, new QStandardItem(items.FieldByName(QString::fromLatin1(fields[c])).AsString()));
        }
        table->setModel(model);
        window.setCentralWidget(table);
        window.resize(1280, 800);
        window.show();
        if (!showUntilListed(window, model))
            state.SkipWithError("the table did not fill");
    }
}
BENCHMARK(BM_AnchorPlainWindowWithTable)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

ZORVENT_BENCHMARK_MAIN()
