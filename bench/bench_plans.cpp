// Review plans on a database of 10^5 items with realistic texts:
// - saving 10^5 items into a plan that holds 10^5 already, half of them the same ones;
// - loading the items of three checked plans of 10^4 items each into the item list, with the list view
//   bound to it.
// Anchors in the same run: the same work straight on SQLite, without the dataset layer (the stored text
// split, one statement, every column of every row read); the item list of one catalogue node that holds
// the same items, loaded the program's ordinary way; and, for the union of keys, a list search in place of the
// hash set.

#include "bench/BenchItems.h"
#include "bench/BenchMain.h"

#include "app/PlanKeys.h"
#include "app/ufraJiHua.h"
#include "components/db/CheckColumnModel.h"
#include "components/db/DatasetModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "store/QueryHelpers.h"
#include "store/udmMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int ItemCount = 100000;
constexpr int PlanSize = 10000;
constexpr int SavedPlanSize = 100000;
const QString BigNode = QStringLiteral("big");

// Keys of the program's form and length: 17 digits of time, 13 hexadecimal digits.
QString itemKey(int i)
{
    return QString::number(20130307000000000LL + 7LL * i) + QStringLiteral("%1").arg(uint(i) * 2654435761u % 0xFFFFFFFu, 13, 16, QLatin1Char('0')).toUpper();
}

// The program folder with the database, the data module over it and the plans:
// - P1, P2 and P3: 10^4 items each, drawn from all over the database, no item in two of them;
// - S: 10^5 items; `added` holds 5 * 10^4 of them and 5 * 10^4 others, in shuffled order.
// The catalogue node "big" holds the items of the three plans.
class PlanDatabase
{
public:
    PlanDatabase()
    {
        Prompts::setInstance(&m_prompts);
        const QString shipped = QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db");
        if (!QFile::copy(shipped, m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db")))) {
            std::fprintf(stderr, "bench_plans: %s is missing; build the program first\n", qPrintable(shipped));
            std::exit(1);
        }
        fill(m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db")));
        installFirstStartSkin(m_dir.path());
        qputenv("ZORVENT_HOME", m_dir.path().toUtf8());
        m_module = std::make_unique<TdmMain>();
        dmMain->qryJiHua->Open();
        m_list.resize(800, 600);
        dmMain->dsModule->model()->bindView(&m_list);
    }
    ~PlanDatabase()
    {
        m_module.reset();
        Prompts::setInstance(nullptr);
    }

    QStringList added;
    QString savedPlanText;

private:
    void fill(const QString &file)
    {
        TUniConnection connection;
        connection.setDatabase(file);
        useItemDatabaseCipher(connection);
        connection.ExecSQL(QStringLiteral("insert into FenLei values('F','数学')"));
        for (int n = 0; n < 8; ++n) {
            connection.ExecSQL(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,'-1',%s,'F')"),
                                         {n == 0 ? BigNode : QStringLiteral("node%1").arg(n), QStringLiteral("第%1章").arg(n + 1)}));
        }
        QList<int> order(ItemCount);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
        {
            Transaction transaction(&connection);
            BenchItems::ItemWriter items(connection.handle());
            // The node holds the very items of the three plans, scattered over the file as theirs are.
            QList<bool> inPlans(ItemCount, false);
            for (int i = 0; i < 3 * PlanSize; ++i)
                inPlans[order[i]] = true;
            for (int i = 0; i < ItemCount; ++i)
                items.write(itemKey(i), inPlans[i] ? BigNode : QStringLiteral("node%1").arg(1 + i % 7), i + 1);
            for (int p = 0; p < 3; ++p) {
                QStringList keys;
                for (int i = p * PlanSize; i < (p + 1) * PlanSize; ++i)
                    keys.append(itemKey(order[i]));
                connection.ExecSQL(FormatSQL(QStringLiteral("insert into JiHua values(%s,%s,'2024-01-0%D',%s)"),
                                             {QStringLiteral("P%1").arg(p + 1), QStringLiteral("计划%1").arg(p + 1), p + 1,
                                              QuotedList(keys)}));
            }
            QStringList saved;
            for (int i = 0; i < SavedPlanSize; ++i)
                saved.append(itemKey(order[i]));
            savedPlanText = QuotedList(saved);
            connection.ExecSQL(FormatSQL(QStringLiteral("insert into JiHua values('S','全部','2024-02-01',%s)"), {savedPlanText}));
            for (int i = 0; i < SavedPlanSize / 2; ++i) {
                added.append(itemKey(order[(i * 7919) % SavedPlanSize]));
                added.append(itemKey(ItemCount + i));
            }
            std::shuffle(added.begin(), added.end(), *QRandomGenerator::global());
            transaction.Commit();
        }
        connection.Close();
    }

    QuietPrompts m_prompts;
    QTemporaryDir m_dir;
    std::unique_ptr<TdmMain> m_module;
    QTableView m_list;
};

std::unique_ptr<PlanDatabase> &fixtureSlot()
{
    static std::unique_ptr<PlanDatabase> slot;
    return slot;
}

PlanDatabase &database()
{
    std::unique_ptr<PlanDatabase> &slot = fixtureSlot();
    if (!slot) {
        slot = std::make_unique<PlanDatabase>();
        // Windows and pictures must be gone before the application is.
        qAddPostRoutine([] { fixtureSlot().reset(); });
    }
    return *slot;
}

void restoreSavedPlan(const PlanDatabase &db)
{
    RunSQL(FormatSQL(QStringLiteral("update JiHua set IDS = %s where JiHuaID = 'S'"), {db.savedPlanText}));
    ReOpenQuery(dmMain->qryJiHua, dmMain->qryJiHua->SQL());
}

QString storedText(const char *plan)
{
    return OpenSQL(FormatSQL(QStringLiteral("select IDS from JiHua where JiHuaID = %s"), {QString::fromLatin1(plan)}))
        ->Fields(0)
        .AsString();
}

double milliseconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// ---- saving into a plan

void BM_SaveIntoPlan(benchmark::State &state)
{
    PlanDatabase &db = database();
    restoreSavedPlan(db);
    QElapsedTimer clock;
    clock.start();
    AddToJiHua(QStringLiteral("S"), db.added);
    state.counters["first_ms"] = milliseconds(clock);
    for (auto _ : state) {
        state.PauseTiming();
        restoreSavedPlan(db);
        state.ResumeTiming();
        AddToJiHua(QStringLiteral("S"), db.added);
    }
    const qsizetype keys = ParsePlanKeys(storedText("S")).size();
    if (keys != SavedPlanSize + SavedPlanSize / 2)
        state.SkipWithError("wrong number of keys in the plan");
    state.counters["keys"] = double(keys);
}
BENCHMARK(BM_SaveIntoPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string> splitAtCommas(const std::string &text)
{
    std::vector<std::string> parts;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string lowerAscii(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The same on SQLite alone: the stored text read, split and its quotes taken off, the union in a hash set
// of byte strings, the text joined again and written with one bound statement.
void BM_SaveIntoPlan_SqliteAnchor(benchmark::State &state)
{
    PlanDatabase &db = database();
    sqlite3 *handle = dmMain->conMain->handle();
    std::vector<std::string> added;
    for (const QString &key : db.added)
        added.push_back(key.toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        restoreSavedPlan(db);
        state.ResumeTiming();
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(handle, "select IDS from JiHua where JiHuaID = 'S'", -1, &read, nullptr);
        sqlite3_step(read);
        const std::string stored(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)),
                                 size_t(sqlite3_column_bytes(read, 0)));
        sqlite3_finalize(read);
        std::vector<std::string> keys;
        std::unordered_set<std::string> seen;
        for (const std::string &quoted : splitAtCommas(stored)) {
            std::string key = quoted.substr(1, quoted.size() - 2);
            if (seen.insert(lowerAscii(key)).second)
                keys.push_back(std::move(key));
        }
        for (const std::string &key : added) {
            if (seen.insert(lowerAscii(key)).second)
                keys.push_back(key);
        }
        std::string text;
        text.reserve(keys.size() * 33);
        for (const std::string &key : keys) {
            if (!text.empty())
                text += ',';
            text += '\'';
            text += key;
            text += '\'';
        }
        sqlite3_stmt *write = nullptr;
        sqlite3_prepare_v2(handle, "update JiHua set IDS = ? where JiHuaID = 'S'", -1, &write, nullptr);
        sqlite3_bind_text(write, 1, text.data(), int(text.size()), SQLITE_STATIC);
        sqlite3_step(write);
        sqlite3_finalize(write);
    }
    if (ParsePlanKeys(storedText("S")).size() != SavedPlanSize + SavedPlanSize / 2)
        state.SkipWithError("wrong number of keys in the plan");
}
BENCHMARK(BM_SaveIntoPlan_SqliteAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The union alone, for n stored and n added keys (half of them the same): the hash set against a search
// of the list for every key, letter case ignored.
void BM_Union_HashSet(benchmark::State &state)
{
    const int n = int(state.range(0));
    QStringList stored, added;
    for (int i = 0; i < n; ++i) {
        stored.append(itemKey(i));
        added.append(itemKey(i % 2 ? i : n + i));
    }
    for (auto _ : state) {
        PlanKeyUnion keys;
        keys.add(stored);
        keys.add(added);
        benchmark::DoNotOptimize(keys.size());
    }
}
BENCHMARK(BM_Union_HashSet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Union_ListSearch(benchmark::State &state)
{
    const int n = int(state.range(0));
    QStringList stored, added;
    for (int i = 0; i < n; ++i) {
        stored.append(itemKey(i));
        added.append(itemKey(i % 2 ? i : n + i));
    }
    for (auto _ : state) {
        QStringList keys = stored;
        for (const QString &key : added) {
            if (!keys.contains(key, Qt::CaseInsensitive))
                keys.append(key);
        }
        benchmark::DoNotOptimize(keys.size());
    }
}
BENCHMARK(BM_Union_ListSearch)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- loading the checked plans

void BM_LoadThreeCheckedPlans(benchmark::State &state)
{
    database();
    TfraJiHua frame;
    frame.Init();
    const int key = dmMain->qryJiHua->FieldIndex(QStringLiteral("JiHuaID"));
    for (int row = 0; row < dmMain->qryJiHua->RecordCount(); ++row) {
        if (dmMain->qryJiHua->cell(row, key).toString().startsWith(QLatin1Char('P')))
            frame.tbViewJiHuaModel->setCheckValue(row, 1);
    }
    ReOpenQuery(dmMain->qryModule, QStringLiteral("select * from TiMu where TiMuID is null"));
    QElapsedTimer clock;
    clock.start();
    frame.GetData_JiHua();
    state.counters["first_ms"] = milliseconds(clock);
    for (auto _ : state)
        frame.GetData_JiHua();
    if (dmMain->qryModule->RecordCount() != 3 * PlanSize)
        state.SkipWithError("wrong number of items");
    state.counters["rows"] = dmMain->qryModule->RecordCount();
}
BENCHMARK(BM_LoadThreeCheckedPlans)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same items from one catalogue node, the program's everyday load.
void BM_LoadNodeOfTheSameSize(benchmark::State &state)
{
    database();
    const QString sql = FormatSQL(QStringLiteral("select * from TiMu where MuLuID = %s"), {BigNode});
    for (auto _ : state)
        ReOpenQuery(dmMain->qryModule, sql);
    if (dmMain->qryModule->RecordCount() != 3 * PlanSize)
        state.SkipWithError("wrong number of items");
    state.counters["rows"] = dmMain->qryModule->RecordCount();
}
BENCHMARK(BM_LoadNodeOfTheSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three plans on SQLite alone: their texts read and split, one statement with the keys, every column
// of every row copied out.
void BM_LoadThreeCheckedPlans_SqliteAnchor(benchmark::State &state)
{
    database();
    sqlite3 *handle = dmMain->conMain->handle();
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *plans = nullptr;
        sqlite3_prepare_v2(handle, "select IDS from JiHua where JiHuaID in('P1','P2','P3')", -1, &plans, nullptr);
        std::unordered_set<std::string> seen;
        std::string sql = "select * from TiMu where TiMuID in (";
        bool first = true;
        while (sqlite3_step(plans) == SQLITE_ROW) {
            const std::string ids(reinterpret_cast<const char *>(sqlite3_column_text(plans, 0)),
                                  size_t(sqlite3_column_bytes(plans, 0)));
            // The keys stay quoted, as they go into the statement.
            for (const std::string &key : splitAtCommas(ids)) {
                if (seen.insert(lowerAscii(key)).second) {
                    if (!first)
                        sql += ',';
                    sql += key;
                    first = false;
                }
            }
        }
        sqlite3_finalize(plans);
        sql += ')';
        sqlite3_stmt *items = nullptr;
        sqlite3_prepare_v2(handle, sql.c_str(), int(sql.size()), &items, nullptr);
        std::vector<std::vector<std::string>> table;
        const int columns = sqlite3_column_count(items);
        while (sqlite3_step(items) == SQLITE_ROW) {
            std::vector<std::string> row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (const auto *text = sqlite3_column_text(items, c))
                    row[size_t(c)].assign(reinterpret_cast<const char *>(text), size_t(sqlite3_column_bytes(items, c)));
            }
            table.push_back(std::move(row));
        }
        sqlite3_finalize(items);
        rows = table.size();
    }
    if (rows != size_t(3 * PlanSize))
        state.SkipWithError("wrong number of items");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_LoadThreeCheckedPlans_SqliteAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

ZORVENT_BENCHMARK_MAIN();
