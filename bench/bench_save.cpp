// Saving an item with five full-screen screenshots: all pictures new, then the same item again with one
// picture changed. Unchanged pictures keep their stored bytes, so the second save should cost about one
// picture's encoding instead of five.

#include "bench/BenchMain.h"

#include "components/db/SqlFormat.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/CaptureSource.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/Prompts.h"
#include "store/udmMain.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int PictureCount = 5;
const QSize ScreenSize(1920, 1080);
const QString Node = QStringLiteral("bench-node");

// A screenshot of a textbook page in a reader: title bar, tool bar, a page of text lines and a coloured
// figure. `seed` varies the text and the figure so no two pictures are alike.
QImage screenshot(int seed)
{
    QImage image(ScreenSize, QImage::Format_RGB32);
    image.fill(QColor(0xf3, 0xf3, 0xf3));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(0, 0, ScreenSize.width(), 32, QColor(0x2b, 0x57, 0x9a));
    painter.fillRect(0, 32, ScreenSize.width(), 40, QColor(0xe6, 0xe6, 0xe6));
    for (int i = 0; i < 20; ++i)
        painter.fillRect(10 + i * 36, 38, 28, 28, QColor::fromHsv((i * 37 + seed * 11) % 360, 120, 220));

    const QRect page(260, 90, 1400, 970);
    painter.fillRect(page, Qt::white);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString text = QStringLiteral("细胞是生物体结构和功能的基本单位，DNA分子的双螺旋结构由Watson和Crick提出。"
                                        "设函数f(x)=2x+3，当x=5时，f(5)=13。光合作用把光能转化为化学能。");
    int line = seed;
    for (int y = page.top() + 40; y < page.bottom() - 20; y += 26, ++line) {
        const int start = (line * 7) % text.size();
        const QString lineText = (text.mid(start) + text).left(48 + line % 17);
        painter.drawText(page.left() + 40, y, lineText);
    }

    const QRect figure(page.right() - 520, page.top() + 280, 460, 320);
    QLinearGradient gradient(figure.topLeft(), figure.bottomRight());
    gradient.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 90, 250));
    gradient.setColorAt(1, QColor::fromHsv((seed * 53 + 120) % 360, 160, 180));
    painter.fillRect(figure, gradient);
    painter.setPen(QPen(Qt::darkBlue, 3));
    painter.drawEllipse(figure.adjusted(60, 40, -60 - seed * 5, -40));
    return image;
}

// The program folder of the benchmark: a new database from the project's schema, the data module on it.
class SaveEnvironment
{
public:
    SaveEnvironment()
    {
        Prompts::setInstance(&m_prompts);
        qputenv("ZORVENT_HOME", m_home.path().toUtf8());
        installFirstStartSkin(m_home.path());
        createBenchDatabase(m_home.filePath(QStringLiteral("Quelmar_Zorvent.db")));
        m_dataModule = std::make_unique<TdmMain>();
        RunSQL(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values('bench-cat','bench')"));
        RunSQL(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,'-1','bench','bench-cat')"),
                         {Node}));
        for (int i = 0; i < PictureCount; ++i)
            pictures.append(screenshot(i));
        changed = screenshot(PictureCount + 1);
    }

    QList<QImage> pictures;
    QImage changed;

private:
    // The data module reports the skin that the benchmark's folder does not have.
    QuietPrompts m_prompts;
    QTemporaryDir m_home;
    std::unique_ptr<TdmMain> m_dataModule;
};

SaveEnvironment &environment()
{
    static SaveEnvironment env;
    return env;
}

std::unique_ptr<TfraCaptureItem> itemWithPictures(const QList<QImage> &pictures)
{
    auto frame = std::make_unique<TfraCaptureItem>();
    frame->Init(QString());
    frame->setMuLuID(Node);
    frame->setTopic(QStringLiteral("五张截图"));
    for (const QImage &picture : pictures)
        frame->AddImg()->Picture()->setImage(picture);
    return frame;
}

void BM_SaveItemAllPicturesNew(benchmark::State &state)
{
    SaveEnvironment &env = environment();
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = itemWithPictures(env.pictures);
        state.ResumeTiming();
        if (!frame->Save(0))
            state.SkipWithError("save failed");
        state.PauseTiming();
        RunSQL(FormatSQL(QStringLiteral("delete from TiMu where TiMuID=%s"), {frame->ID()}));
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["pictures"] = PictureCount;
}
BENCHMARK(BM_SaveItemAllPicturesNew)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_SaveItemOnePictureChanged(benchmark::State &state)
{
    SaveEnvironment &env = environment();
    auto frame = itemWithPictures(env.pictures);
    if (!frame->Save(0)) {
        state.SkipWithError("first save failed");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The third picture alternates between two screenshots, so every round has one real change.
        frame->GetImg(2)->Picture()->setImage(++round % 2 ? env.changed : env.pictures[2]);
        state.ResumeTiming();
        if (!frame->Save(1))
            state.SkipWithError("save failed");
    }
    RunSQL(FormatSQL(QStringLiteral("delete from TiMu where TiMuID=%s"), {frame->ID()}));
    state.counters["pictures"] = PictureCount;
}
BENCHMARK(BM_SaveItemOnePictureChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// "保存 全部内容": ten items of three new screenshots each, on one thread and on all cores.
void BM_SaveAll(benchmark::State &state)
{
    SaveEnvironment &env = environment();
    QTabWidget pages;
    TCapture list(&pages, static_cast<CaptureSource *>(nullptr));
    list.BatchThreads = state.range(0) == 0 ? 1 : QThread::idealThreadCount();
    QList<QImage> screenshots;
    for (int i = 0; i < 30; ++i)
        screenshots.append(i < PictureCount ? env.pictures.at(i) : screenshot(i));
    for (auto _ : state) {
        state.PauseTiming();
        RunSQL(QStringLiteral("delete from TiMu"));
        while (pages.count() > 0)
            delete pages.widget(0);
        for (int item = 0; item < 10; ++item) {
            TfraCaptureItem *frame = list.CreateCaptureItem(QString());
            frame->setMuLuID(Node);
            for (int p = 0; p < 3; ++p)
                frame->AddImg()->Picture()->setImage(screenshots.at(item * 3 + p));
        }
        state.ResumeTiming();
        list.SaveAll();
    }
    state.SetLabel(list.BatchThreads == 1 ? "30 pictures, 1 thread" : "30 pictures, all cores");
    state.counters["threads"] = list.BatchThreads;
}
BENCHMARK(BM_SaveAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

ZORVENT_BENCHMARK_MAIN();
