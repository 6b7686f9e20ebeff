// Showing a study item: an item with five full-screen screenshots previewed into an 800-pixel view, against
// decoding its five pictures alone. Decoding the stored PNGs is the work that cannot be avoided; everything
// else a preview does (scaling, laying out, the texts) should stay well under it.

#include "bench/BenchMain.h"

#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TRichViewEdit.h"
#include "platform/PictureCodec.h"
#include "platform/Prompts.h"
#include "store/uCLS_TiMu.h"
#include "store/udmMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QString ItemKey = QStringLiteral("20240601120000000BENCHITEM0001");

// Nothing may wait for a click here; a message would mean the preview failed.
class CountingPrompts : public Prompts
{
public:
    int shown = 0;
    bool report = false;
    int messageBox(const QString &, const QString &text, Icon, Buttons) override
    {
        ++shown;
        if (report)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IdOk;
    }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

// A screenshot of a textbook page: a title bar, lines of anti-aliased text and a framed figure on white.
QImage Screenshot(int seed)
{
    QImage shot(1920, 1080, QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.fillRect(0, 0, 1920, 48, QColor(43, 87, 154));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(24, 32, QStringLiteral("第%1章 函数与方程 — 课本第%2页").arg(seed + 1).arg(37 + seed));
    painter.setPen(Qt::black);
    const QString text = QStringLiteral("设函数f(x)=ax²+bx+c（a≠0），当判别式Δ=b²−4ac>0时，方程有两个不相等的实数根。"
                                        "例%1：已知二次函数的图像经过点(1,0)、(3,0)和(0,3)，求它的解析式并画出图像。");
    for (int line = 0; line < 34; ++line) {
        const int y = 90 + line * 28;
        if (line >= 8 && line < 22)
            painter.drawText(24, y, text.arg(line + seed).left(34));
        else
            painter.drawText(24, y, text.arg(line + seed) + text.arg(line + 1));
    }
    painter.setPen(QPen(Qt::darkGray, 2));
    painter.drawRect(1180, 300, 640, 380);
    painter.setPen(QPen(QColor(200, 30, 30), 3));
    for (int x = 0; x < 600; x += 4)
        painter.drawPoint(1200 + x, 660 - (x - 300) * (x - 300) / 260);
    return shot;
}

struct Fixture {
    QTemporaryDir home;
    CountingPrompts prompts;
    Prompts *previousPrompts = nullptr;
    std::unique_ptr<TdmMain> module;
    std::unique_ptr<TTiMu> item;
    std::unique_ptr<TRichViewEdit> view;

    Fixture()
    {
        previousPrompts = Prompts::setInstance(&prompts);
        qputenv("ZORVENT_HOME", QFile::encodeName(home.path() + QStringLiteral("/")));
        QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db"), home.filePath(QStringLiteral("Quelmar_Zorvent.db")));
        module = std::make_unique<TdmMain>();
        prompts.shown = 0; // the bench folder has no skin
        prompts.report = true;
        if (!module->conMain->Connected()) {
            std::fprintf(stderr, "no database: build the program folder first\n");
            std::exit(1);
        }
        RunSQL(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values('B1','数学')"));
        RunSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('BN1','-1','二次函数','B1')"));
        RunSQL(QStringLiteral("insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) values('%1','BN1',"
                              "'2024-06-01',2,'二次函数的图像','抛物线,判别式','根据三点求二次函数的解析式，并判断开口方向。')")
                   .arg(ItemKey));
        TUniQuery pictures;
        pictures.setConnection(module->conMain);
        pictures.setSQL(QStringLiteral("select * from TuPian where TiMuID = '%1'").arg(ItemKey));
        pictures.Open();
        for (int i = 0; i < 5; ++i) {
            pictures.Append();
            pictures.FieldByName(QStringLiteral("TuPianID")).setAsString(ItemKey + QString::number(i));
            pictures.FieldByName(QStringLiteral("TiMuID")).setAsString(ItemKey);
            pictures.FieldByName(QStringLiteral("Pos")).setAsInteger(i);
            pictures.FieldByName(QStringLiteral("Pic")).setAsBytes(PictureCodec::encodePng(Screenshot(i)));
            pictures.Post();
        }
        item = std::make_unique<TTiMu>(ItemKey);
        view = std::make_unique<TRichViewEdit>();
        view->resize(800, 600);
        view->show();
    }

    ~Fixture()
    {
        view.reset();
        item.reset();
        module.reset();
        Prompts::setInstance(previousPrompts);
    }

    void decodeAll() const
    {
        for (const QString &key : item->OrderedIDs)
            benchmark::DoNotOptimize(PictureCodec::decode(item->PicObjs.value(key)));
    }
};

Fixture *TheFixture = nullptr;

// Made on first use and gone before the application object: the view and the data module need it.
Fixture &Shared()
{
    if (!TheFixture) {
        TheFixture = new Fixture;
        qAddPostRoutine([] {
            delete TheFixture;
            TheFixture = nullptr;
        });
    }
    return *TheFixture;
}

void BM_DecodeFivePictures(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state)
        f.decodeAll();
    state.counters["stored_MB"] = [&f] {
        qsizetype bytes = 0;
        for (const QByteArray &png : f.item->PicObjs)
            bytes += png.size();
        return double(bytes) / 1e6;
    }();
}
BENCHMARK(BM_DecodeFivePictures)->Unit(benchmark::kMillisecond);

void BM_PreviewFivePictures(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        f.item->Prepared.clear(); // a fresh item each time: its pictures decoded again
        f.item->Preview(f.view.get(), 0, 0);
    }
    if (f.prompts.shown != 0)
        state.SkipWithError("the preview reported an error");
}
BENCHMARK(BM_PreviewFivePictures)->Unit(benchmark::kMillisecond);

// Both in turn in every iteration, so the ratio compares like with like on a busy machine.
void BM_PreviewAgainstDecoding(benchmark::State &state)
{
    Fixture &f = Shared();
    QElapsedTimer timer;
    qint64 decodeNs = 0, previewNs = 0;
    for (auto _ : state) {
        timer.start();
        f.decodeAll();
        decodeNs += timer.nsecsElapsed();
        f.item->Prepared.clear();
        timer.start();
        f.item->Preview(f.view.get(), 0, 0);
        previewNs += timer.nsecsElapsed();
    }
    state.counters["decode_ms"] = double(decodeNs) / 1e6 / double(state.iterations());
    state.counters["preview_ms"] = double(previewNs) / 1e6 / double(state.iterations());
    state.counters["ratio"] = double(previewNs) / double(decodeNs);
    state.counters["target"] = 1.5;
}
BENCHMARK(BM_PreviewAgainstDecoding)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Loading the item with its pictures from the encrypted file, for comparison.
void BM_LoadItem(benchmark::State &state)
{
    Fixture &f = Shared();
    (void)f;
    for (auto _ : state)
        benchmark::DoNotOptimize(TTiMu(ItemKey));
}
BENCHMARK(BM_LoadItem)->Unit(benchmark::kMillisecond);

} // namespace

ZORVENT_BENCHMARK_MAIN()
