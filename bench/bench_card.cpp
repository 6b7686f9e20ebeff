// One step of the card to the next item, each item with five full-screen pictures (1920 x 1080): from the
// click on "下一个" to the item painted on the card, when the item was read ahead while the learner looked at
// the one before, and cold. The anchor in the same run: decoding the item's five pictures one after the
// other, as showing an item did before.
//
// The pictures differ from item to item and within one: a text book page (black on white), a page of larger
// serif text in light on dark, a photograph-like picture (gradients and grain), a coloured diagram and a
// page of text turned by a few degrees.

#include "bench/BenchMain.h"

#include "app/ItemListPage.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/db/Transaction.h"
#include "components/widgets/grid/CardView.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/TRichViewEdit.h"
#include "platform/PictureCodec.h"
#include "store/ItemPreviewCache.h"
#include "store/uCLS_TiMu.h"
#include "store/QueryHelpers.h"
#include "store/uIniOptions.h"
#include "store/udmMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>

#include <cstdio>
#include <memory>

namespace {

constexpr int ItemCount = 8;
const QString Poem = QStringLiteral("床前明月光，疑是地上霜。举头望明月，低头思故乡。设函数f(x)=ax²+bx+c，当判别式Δ>0时方程有两个实数根。");

QImage textPage(int seed, const QString &family, int pixelSize, QColor ink, QColor paper, double angle)
{
    QImage page(1920, 1080, QImage::Format_RGB32);
    page.fill(paper);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(960, 540);
    painter.rotate(angle);
    painter.translate(-960, -540);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    const int pitch = pixelSize * 3 / 2;
    for (int y = pitch, line = seed; y < 1080; y += pitch, ++line)
        painter.drawText(40, y, Poem.mid(line % 7) + Poem);
    return page;
}

QImage photo(int seed)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < 1080; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < 1920; ++x) {
            const int grain = int(random.bounded(24)) - 12;
            line[x] = qRgb(std::clamp(x * 255 / 1920 + grain, 0, 255), std::clamp(y * 255 / 1080 + grain, 0, 255),
                           std::clamp(128 + seed * 9 % 100 + grain, 0, 255));
        }
    }
    return picture;
}

QImage diagram(int seed)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(250, 248, 240));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator random{quint32(seed)};
    for (int i = 0; i < 60; ++i) {
        painter.setPen(QPen(QColor::fromHsv(int(random.bounded(360)), 200, 200), 3));
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 80, 240));
        const QRect box(int(random.bounded(1800)), int(random.bounded(1000)), 40 + int(random.bounded(200)),
                        30 + int(random.bounded(120)));
        if (i % 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    return picture;
}

QList<QByteArray> picturesOf(int item)
{
    return {
        PictureCodec::encodePng(textPage(item, QStringLiteral("Noto Sans CJK SC"), 16, Qt::black, Qt::white, 0)),
        PictureCodec::encodePng(textPage(item + 3, QStringLiteral("Noto Serif CJK SC"), 24, QColor(230, 230, 210),
                                         QColor(40, 44, 52), 0)),
        PictureCodec::encodePng(photo(item)),
        PictureCodec::encodePng(diagram(item)),
        PictureCodec::encodePng(textPage(item + 5, QStringLiteral("Noto Sans CJK SC"), 18, QColor(20, 40, 120),
                                         QColor(255, 255, 235), 3.5)),
    };
}

class CardFixture
{
public:
    CardFixture()
    {
        Prompts::setInstance(&m_prompts);
        qputenv("ZORVENT_HOME", m_dir.path().toLocal8Bit());
        QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db"), m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("Custom")));
        for (const QString &skin : QDir(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/") + skin, m_dir.filePath(QStringLiteral("Custom/") + skin));
        if (!IniOptions)
            IniOptions = new TIniOptions();
        m_dm = std::make_unique<TdmMain>();
        fill();
        m_window = std::make_unique<QWidget>();
        page = new ItemListPage(m_window.get(), ItemListPage::Host());
        page->cardSingle->setParent(nullptr);
        page->cardSingle->resize(1280, 900);
        page->pcNeiRongChange(0);
        page->cardSingle->show();
        ReOpenQuery(dmMain->qryModule, QStringLiteral("select * from TiMu order by TiMuID"));
        settle();
    }

    ~CardFixture()
    {
        QThreadPool::globalInstance()->waitForDone();
        delete page->cardSingle;
        m_window.reset();
        m_dm.reset();
        Prompts::setInstance(nullptr);
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // To the first item again, with nothing read ahead.
    void rewind()
    {
        page->grdTiLuList->setFocusedDisplayRow(0);
        settle();
        QThreadPool::globalInstance()->waitForDone();
    }

    // One step, until the next item is on the card and painted; what the program does after that (reading
    // the neighbours ahead) is not part of the step.
    void step()
    {
        const int next = page->grdTiLuList->focusedDisplayRow() + 2;
        const QString title = QStringLiteral("第%1题").arg(next);
        page->cardSingle->nextAction()->trigger();
        for (int turn = 0; turn < 20 && !page->richEdtTiMu->document()->firstBlock().text().contains(title); ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        page->richEdtTiMu->viewport()->repaint();
    }

    QString currentKey() const { return dmMain->qryModule->FieldByName(QStringLiteral("TiMuID")).AsString(); }

    ItemListPage *page = nullptr;
    qint64 storedBytes = 0;

private:
    void fill()
    {
        RunSQL(QStringLiteral("insert into FenLei values('F','数学')"));
        RunSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('N','-1','第一章','F')"));
        Transaction transaction(dmMain->conMain);
        for (int i = 0; i < ItemCount; ++i) {
            const QString key = QStringLiteral("ITEM%1").arg(i);
            RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                            "values(%s,%s,%s,%D,%s,%s,%s)"),
                             {key, "N", "2013-03-07", 1, QStringLiteral("第%1题 二次函数").arg(i + 1), "函数", Poem}));
            const QList<QByteArray> pictures = picturesOf(i);
            for (int p = 0; p < pictures.size(); ++p) {
                const auto query = OpenSQL(QStringLiteral("select * from TuPian where TiMuID is null"));
                query->Append();
                query->FieldByName(QStringLiteral("TuPianID")).setAsString(QStringLiteral("%1P%2").arg(key).arg(p));
                query->FieldByName(QStringLiteral("TiMuID")).setAsString(key);
                query->FieldByName(QStringLiteral("Pos")).setAsInteger(p);
                query->FieldByName(QStringLiteral("Pic")).setAsBytes(pictures.at(p));
                query->Post();
                storedBytes += pictures.at(p).size();
            }
        }
        transaction.Commit();
    }

    QTemporaryDir m_dir;
    QuietPrompts m_prompts;
    std::unique_ptr<TdmMain> m_dm;
    std::unique_ptr<QWidget> m_window;
};

CardFixture &fixture()
{
    static CardFixture *instance = nullptr;
    if (!instance) {
        instance = new CardFixture;
        // Gone before the application object: the card is a widget.
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

// The learner reads each item a while: the next one is read ahead meanwhile.
void BM_CardStep_Prefetched(benchmark::State &state)
{
    CardFixture &f = fixture();
    f.rewind();
    int steps = 0;
    for (auto _ : state) {
        if (++steps == ItemCount) {
            state.PauseTiming();
            f.rewind();
            steps = 1;
            state.ResumeTiming();
        }
        f.step();
        state.PauseTiming();
        CardFixture::settle();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_CardStep_Prefetched)->Unit(benchmark::kMillisecond)->Iterations(28)->UseRealTime();

// Nothing read ahead: the item read and its pictures decoded on the step.
void BM_CardStep_Cold(benchmark::State &state)
{
    CardFixture &f = fixture();
    f.rewind();
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++steps == ItemCount) {
            f.rewind();
            steps = 1;
        }
        CardFixture::settle();
        QThreadPool::globalInstance()->waitForDone();
        f.page->readAhead()->clear();
        state.ResumeTiming();
        f.step();
    }
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_CardStep_Cold)->Unit(benchmark::kMillisecond)->Iterations(28)->UseRealTime();

// Anchor: the five pictures of an item decoded one after the other.
void BM_DecodeFivePictures(benchmark::State &state)
{
    CardFixture &f = fixture();
    int item = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const TTiMu stored(QStringLiteral("ITEM%1").arg(item++ % ItemCount));
        state.ResumeTiming();
        for (const QString &key : stored.OrderedIDs)
            benchmark::DoNotOptimize(PictureCodec::decode(stored.PicObjs.value(key)));
    }
    state.counters["stored_MB"] = double(f.storedBytes) / 1e6;
}
BENCHMARK(BM_DecodeFivePictures)->Unit(benchmark::kMillisecond)->Iterations(28)->UseRealTime();

// The same five pictures prepared side by side, as the card does.
void BM_PrepareFivePictures(benchmark::State &state)
{
    CardFixture &f = fixture();
    int item = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TTiMu stored(QStringLiteral("ITEM%1").arg(item++ % ItemCount));
        state.ResumeTiming();
        stored.PreparePictures(f.page->richEdtTiMu->width());
    }
}
BENCHMARK(BM_PrepareFivePictures)->Unit(benchmark::kMillisecond)->Iterations(28)->UseRealTime();

} // namespace

ZORVENT_BENCHMARK_MAIN()
