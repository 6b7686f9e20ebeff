// Export to a word-processor document, backup, restore and compaction, each beside its anchor in the same
// run:
//   - export of 500 items with 2 pictures of about 200 KB each, against writing the same picture bytes from
//     memory into a stored ZIP with libzip (target: at most 2x); both count the processor time of all their
//     threads, the export's first call is reported apart; and the export's peak memory for 100 to 1000
//     items (target: the same for all);
//   - export of 10^5 items of text alone (target: under 3 s), beside `zip -1` of the document text it
//     writes, in the same iteration;
//   - backup of a 100 MB database, against `zip -1` of the same file in the same iteration (target: at most
//     0.3x), its archive checked by `unzip -t`;
//   - restore of that backup, verification included (target: under 2 s).
// The pictures are varied: screenshots of text pages in several fonts and sizes, and photograph-like
// pictures, each about 200 KB as PNG. Every figure has the machine's load beside it.

#include "bench/BenchItems.h"
#include "bench/BenchMain.h"

#include "platform/PictureCodec.h"
#include "platform/Prompts.h"
#include "platform/ZipArchive.h"
#include "store/DatabaseArchive.h"
#include "store/DatabaseCipher.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TUniConnection.h"
#include "store/WordExport.h"
#include "store/udmMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int ExportItems = 500;
constexpr int PicturesPerItem = 2;
constexpr int BackupItems = 250; // 500 pictures of about 200 KB: a 100 MB database
constexpr int TextItems = 100000;

QImage textPage(int seed)
{
    const QStringList families = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")};
    QImage image(1300 + seed * 60, 1000, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 40) % 360, 10, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(families[seed % families.size()]);
    font.setPixelSize(14 + seed * 3);
    painter.setFont(font);
    painter.setPen(QColor::fromHsv((seed * 70) % 360, 200, 60 + seed * 20));
    const QString text = QStringLiteral("细胞是生物体结构和功能的基本单位，DNA分子的双螺旋结构由Watson和Crick提出。"
                                        "设函数f(x)=2x+3，当x=5时，f(5)=13。光合作用把光能转化为化学能。");
    int line = seed;
    for (int y = 40; y < image.height() - 20; y += font.pixelSize() + 10, ++line)
        painter.drawText(30, y, (text.mid((line * 7) % text.size()) + text).left(30 + line % 23));
    return image;
}

// Smooth colour with grain, as a camera gives.
QImage photo(int seed)
{
    QImage image(330 + seed * 12, 260, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 120, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 53 + 140) % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(48)) - 24;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255), std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

// A database file copied from the program folder's empty one, with `items` items of `perItem` pictures.
void fill(TUniConnection &c, int items, int perItem, const QList<QByteArray> &pool)
{
    c.ExecSQL(QStringLiteral("insert into FenLei values('C','bench')"));
    c.ExecSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('N','-1','bench','C')"));
    c.StartTransaction();
    SqliteStatement item(c.handle(), QStringLiteral("insert into TiMu(TiMuID,MuLuID,Topic,Keywords,NeiRong) values(?,'N',?,?,?)"));
    SqliteStatement picture(c.handle(), QStringLiteral("insert into TuPian(TuPianID,TiMuID,Pos,Pic) values(?,?,?,?)"));
    int n = 0;
    for (int i = 0; i < items; ++i) {
        const QString key = QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0'));
        item.bind(1, key);
        item.bind(2, QStringLiteral("第%1个问题：光合作用的过程").arg(i));
        item.bind(3, QStringLiteral("生物; 细胞"));
        item.bind(4, QStringLiteral("光反应在类囊体膜上进行，\r\n暗反应在叶绿体基质中进行。<&>"));
        item.step();
        sqlite3_reset(item.handle());
        for (int p = 0; p < perItem; ++p, ++n) {
            picture.bind(1, QStringLiteral("P%1").arg(n));
            picture.bind(2, key);
            picture.bind(3, p);
            picture.bind(4, pool[n % pool.size()]);
            picture.step();
            sqlite3_reset(picture.handle());
        }
    }
    c.Commit();
}

struct Environment {
    QuietPrompts prompts;
    QTemporaryDir dir;
    QList<QByteArray> pool;
    qint64 poolBytes = 0;
    QString exportDb, backupDb, textDb;
    TUniConnection exportConnection, backupConnection, textConnection;
    QStringList keys, textKeys;

    Environment()
    {
        Prompts::setInstance(&prompts);
        for (int i = 0; i < 5; ++i) {
            pool.append(PictureCodec::encodePng(textPage(i)));
            pool.append(PictureCodec::encodePng(photo(i)));
        }
        for (const QByteArray &p : std::as_const(pool))
            poolBytes += p.size();
        const QString shipped = QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db");
        exportDb = dir.filePath(QStringLiteral("export/Quelmar_Zorvent.db"));
        backupDb = dir.filePath(QStringLiteral("backup/Quelmar_Zorvent.db"));
        textDb = dir.filePath(QStringLiteral("text/Quelmar_Zorvent.db"));
        for (const QString &db : {exportDb, backupDb, textDb}) {
            QDir().mkpath(QFileInfo(db).absolutePath());
            if (!QFile::copy(shipped, db)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(shipped));
                std::exit(1);
            }
        }
        for (TUniConnection *c : {&exportConnection, &backupConnection, &textConnection})
            useItemDatabaseCipher(*c);
        exportConnection.setDatabase(exportDb);
        backupConnection.setDatabase(backupDb);
        textConnection.setDatabase(textDb);
        fill(exportConnection, ExportItems, PicturesPerItem, pool);
        fill(backupConnection, BackupItems, PicturesPerItem, pool);
        for (int i = 0; i < ExportItems; ++i)
            keys.append(QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')));
        fillText();
    }

    // Items of text alone, with titles, keywords and contents as learners write them.
    void fillText()
    {
        textConnection.ExecSQL(QStringLiteral("insert into FenLei values('C','bench')"));
        textConnection.ExecSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('N','-1','bench','C')"));
        textConnection.StartTransaction();
        BenchItems::ItemWriter items(textConnection.handle());
        for (int i = 0; i < TextItems; ++i) {
            textKeys.append(QStringLiteral("X%1").arg(i, 6, 10, QLatin1Char('0')));
            items.write(textKeys.last(), QStringLiteral("N"), i + 1);
        }
        textConnection.Commit();
    }

    double meanPictureKB() const { return double(poolBytes) / pool.size() / 1024; }
};

Environment &environment()
{
    static Environment env;
    return env;
}

// `count` items of the export database in order, from the first again after the last.
QStringList itemKeys(int count)
{
    const QStringList &all = environment().keys;
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(all[i % all.size()]);
    return keys;
}

void BM_Export500Items(benchmark::State &state)
{
    Environment &env = environment();
    const QString file = env.dir.filePath(QStringLiteral("export.docx"));
    double firstMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WriteItemsDocument(env.exportConnection, env.keys, file);
        if (firstMs == 0)
            firstMs = double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
    state.counters["pictures"] = ExportItems * PicturesPerItem;
    state.counters["mean_picture_KB"] = env.meanPictureKB();
    state.counters["first_call_ms"] = firstMs;
}
BENCHMARK(BM_Export500Items)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

// What reading the pictures alone from the encrypted database costs, for the record.
void BM_ReadThePicturesFromTheDatabase(benchmark::State &state)
{
    Environment &env = environment();
    qint64 bytes = 0;
    for (auto _ : state) {
        SqliteStatement all(env.exportConnection.handle(), QStringLiteral("select Pic from TuPian"));
        while (all.step())
            bytes += all.value(0).toByteArray().size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ReadThePicturesFromTheDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The anchor: the same picture bytes, already in memory, written into a stored ZIP.
void BM_Anchor_StoredZipOfThePictures(benchmark::State &state)
{
    Environment &env = environment();
    const QString file = env.dir.filePath(QStringLiteral("anchor.zip"));
    for (auto _ : state) {
        ZipWriter zip(file);
        for (int n = 0; n < ExportItems * PicturesPerItem; ++n)
            zip.addBytes(QStringLiteral("media/image%1.png").arg(n + 1), env.pool[n % env.pool.size()], ZipWriter::Compression::Stored);
        zip.commit();
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Anchor_StoredZipOfThePictures)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

long residentKB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The export's own peak memory in a child process: its highest resident size less what it started with.
// Past the 500 items of the database the keys start again from the first: more pictures to write, the
// same database.
void BM_ExportPeakMemory(benchmark::State &state)
{
    Environment &env = environment();
    const int items = int(state.range(0));
    const QString file = env.dir.filePath(QStringLiteral("peak.docx"));
    long grownKB = 0;
    for (auto _ : state) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            const long start = residentKB("VmRSS:");
            WriteItemsDocument(env.exportConnection, itemKeys(items), file);
            const long grown = residentKB("VmHWM:") - start;
            (void)!::write(pipeEnds[1], &grown, sizeof grown);
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        (void)!::read(pipeEnds[0], &grownKB, sizeof grownKB);
        ::close(pipeEnds[0]);
        ::waitpid(child, nullptr, 0);
        QFile::remove(file);
    }
    state.counters["items"] = items;
    state.counters["pictures_MB"] = double(items * PicturesPerItem) * env.meanPictureKB() / 1024;
    state.counters["peak_growth_MB"] = double(grownKB) / 1024;
}
BENCHMARK(BM_ExportPeakMemory)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Seconds that `zip -1` takes to pack `file` into a new archive beside it; negative without zip.
double zip1Seconds(const QString &file)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty())
        return -1;
    const QString archive = file + QStringLiteral(".zip1.zip");
    QFile::remove(archive);
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setWorkingDirectory(QFileInfo(file).absolutePath());
    process.start(zip, {QStringLiteral("-1"), QStringLiteral("-q"), archive, QFileInfo(file).fileName()});
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QFile::remove(archive);
    return seconds;
}

bool unzipAccepts(const QString &archive)
{
    QProcess check;
    check.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    return check.waitForFinished(-1) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

// 10^5 items of text: their heads, keywords and contents make a document text of some 100 MB. In each
// iteration `zip -1` packs the same text, taken out of the document, as the anchor.
void BM_Export100000TextItems(benchmark::State &state)
{
    Environment &env = environment();
    const QString file = env.dir.filePath(QStringLiteral("text.docx"));
    const QString text = env.dir.filePath(QStringLiteral("document.xml"));
    double firstMs = 0, exportSeconds = 0, zipSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WriteItemsDocument(env.textConnection, env.textKeys, file);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        exportSeconds += seconds;
        if (firstMs == 0)
            firstMs = seconds * 1e3;
        const ZipReader document(file);
        QFile out(text);
        out.open(QIODevice::WriteOnly);
        document.copyTo(document.indexesOf(QStringLiteral("word/document.xml")).value(0), out);
        out.close();
        zipSeconds += zip1Seconds(text);
    }
    state.counters["first_ms"] = firstMs;
    state.counters["document_text_MB"] = double(QFileInfo(text).size()) / (1 << 20);
    state.counters["docx_MB"] = double(QFileInfo(file).size()) / (1 << 20);
    state.counters["zip1_of_text_ms"] = zipSeconds / double(state.iterations()) * 1e3;
    state.counters["load"] = machineLoad();
    QFile::remove(file);
    QFile::remove(text);
}
BENCHMARK(BM_Export100000TextItems)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The backup as the learner makes it, and `zip -1` of the same file in the same iteration.
void BM_Backup100MB(benchmark::State &state)
{
    Environment &env = environment();
    const QString archive = env.dir.filePath(QStringLiteral("backup.zip"));
    double firstMs = 0, ours = 0, zip1 = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        DatabaseArchive::backup(env.backupConnection, archive);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        ours += seconds;
        if (firstMs == 0)
            firstMs = seconds * 1e3;
        zip1 += zip1Seconds(env.backupDb);
    }
    state.counters["first_ms"] = firstMs;
    state.counters["database_MB"] = double(QFileInfo(env.backupDb).size()) / (1 << 20);
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1 << 20);
    state.counters["zip1_ms"] = zip1 / double(state.iterations()) * 1e3;
    state.counters["ratio_to_zip1"] = zip1 > 0 ? ours / zip1 : -1;
    state.counters["unzip_t_passes"] = unzipAccepts(archive) ? 1 : 0;
    state.counters["load"] = machineLoad();
}
BENCHMARK(BM_Backup100MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Restore of the backup just made, checking included; the first call is the one a user meets.
void BM_Restore100MB(benchmark::State &state)
{
    Environment &env = environment();
    const QString archive = env.dir.filePath(QStringLiteral("restore.zip"));
    DatabaseArchive::backup(env.backupConnection, archive);
    for (auto _ : state)
        DatabaseArchive::restore(env.backupConnection, archive);
}
BENCHMARK(BM_Restore100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Compact100MB(benchmark::State &state)
{
    Environment &env = environment();
    for (auto _ : state)
        DatabaseArchive::compact(env.backupConnection);
}
BENCHMARK(BM_Compact100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

ZORVENT_BENCHMARK_MAIN();
