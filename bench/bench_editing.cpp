// The picture tools on a 2560 x 1440 page tilted 2°: blanking out against OpenCV's adaptiveThreshold,
// straightening against Leptonica's pixDeskew, the memory of twenty undo steps on a 3840 x 2160 picture,
// and repainting one eraser segment. Pages are rendered with three faces, several sizes and inks; the
// blanking and straightening figures are given for a flat screenshot and for an unevenly lit page.

#include "bench/BenchMain.h"

#include "RenderedPages.h"

#include "editing/PictureCommand.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/imageops/Parallel.h"
#include "editing/imageops/Straighten.h"
#include "editing/imageops/Threshold.h"
#include "editing/tools/EraserTool.h"
#include "editing/CaptureSource.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/LeptonicaHandles.h"
#include "platform/SkewFinder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <QUndoStack>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <malloc.h>
#include <fstream>
#include <memory>
#include <string>

namespace {

const QSize PageSize(2560, 1440);
constexpr double Tilt = 2.0;

const QImage &page(int kind)
{
    static const QImage pages[] = {
        RenderedPages::textPage(PageSize, Tilt, 11, RenderedPages::Lighting::Flat),
        RenderedPages::textPage(PageSize, Tilt, 12, RenderedPages::Lighting::Uneven),
    };
    return pages[kind];
}

const char *kindName(int kind)
{
    return kind == 0 ? "screenshot" : "uneven";
}

void BM_BlankOut(benchmark::State &state)
{
    const QImage &picture = page(int(state.range(0)));
    const int threads = state.range(1) == 0 ? 1 : ImageOps::defaultThreadCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageOps::blankOut(picture, 15, 20, threads));
    state.SetLabel(std::string(kindName(int(state.range(0)))) + (threads == 1 ? ", 1 thread" : ", all cores"));
    state.counters["threads"] = threads;
}

// The anchor: the gray picture from 32 bits, a mean threshold over a 31 x 31 block (the window of r = 15),
// back to 32 bits, as the tool must hand back a picture of the same kind.
void BM_OpenCvAdaptiveThreshold(benchmark::State &state)
{
    const QImage &picture = page(int(state.range(0)));
    cv::setNumThreads(1);
    const cv::Mat bgra(picture.height(), picture.width(), CV_8UC4, const_cast<uchar *>(picture.constBits()),
                       size_t(picture.bytesPerLine()));
    cv::Mat gray, bw, out;
    for (auto _ : state) {
        cv::cvtColor(bgra, gray, cv::COLOR_BGRA2GRAY);
        cv::adaptiveThreshold(gray, bw, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 31, 20);
        cv::cvtColor(bw, out, cv::COLOR_GRAY2BGRA);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetLabel(std::string(kindName(int(state.range(0)))) + ", 1 thread");
}

// Find the angle, turn and crop, as "水平当前图" does; the skew left afterwards is reported.
void BM_Straighten(benchmark::State &state)
{
    const QImage &picture = page(int(state.range(0)));
    const int threads = state.range(1) == 0 ? 1 : ImageOps::defaultThreadCount();
    ImageOps::Straightened result;
    for (auto _ : state)
        result = ImageOps::straighten(picture, threads);
    const SkewFinder::Estimate left = SkewFinder::find(ImageOps::blankOut(result.image, 20, 20));
    state.counters["angle"] = result.angle;
    state.counters["skew_left"] = std::abs(left.angle);
    state.SetLabel(std::string(kindName(int(state.range(0)))) + (threads == 1 ? ", 1 thread" : ", all cores"));
}

// The anchor: Leptonica's deskew of the 8-bit page (its own binarisation, search and rotation).
void BM_LeptonicaPixDeskew(benchmark::State &state)
{
    const QImage gray = ImageOps::toGray8(page(int(state.range(0))), 1);
    PixPtr pix(pixCreate(gray.width(), gray.height(), 8));
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            pixSetPixel(pix.get(), x, y, row[x]);
    }
    setMsgSeverity(L_SEVERITY_NONE);
    for (auto _ : state) {
        PixPtr deskewed(pixDeskew(pix.get(), 0));
        benchmark::DoNotOptimize(deskewed.get());
    }
    state.SetLabel(std::string(kindName(int(state.range(0)))) + ", 8-bit, 1 thread");
}

// Resident memory, after the allocator has given back what it holds free, so that only what the program
// keeps counts.
double residentMegabytes()
{
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// Twenty steps on a 3840 x 2160 colour capture, as a learner makes them: straighten, blank a selection,
// then eraser strokes and boards; and twenty blankings of the whole colour picture, undone one by one.
void BM_TwentyUndoSteps(benchmark::State &state)
{
    const QImage capture = RenderedPages::textPage(QSize(3840, 2160), 1.5, 21, RenderedPages::Lighting::Uneven);
    double grown = 0;
    for (auto _ : state) {
        TfraCaptureItem frame;
        frame.Init(QString());
        TImageEnVect *view = frame.AddImg();
        view->Picture()->setImage(capture);
        PictureCommand::waitForPacking();
        const double before = residentMegabytes();
        if (state.range(0) == 0) {
            for (int i = 0; i < 20; ++i) {
                // Each selection of its own, so every step changes the colour picture.
                frame.setState(otNone);
                view->Picture()->deselect();
                frame.PiaoBai_Sel();
                view->Picture()->setSelection(QRect(40 + i * 150, 100, 140, 1800));
                frame.PiaoBai_Sel();
            }
        } else {
            frame.HorizontalSingle(view);
            frame.PiaoBaiSingle(view);
            frame.Eraser(30);
            EraserTool eraser;
            for (int i = 0; i < 18; ++i) {
                const QPointF from(100 + i * 180, 200), to(150 + i * 180, 1800);
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
                QMouseEvent move(QEvent::MouseMove, QPointF(), QPointF(), Qt::NoButton, Qt::LeftButton, {});
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton, {});
                frame.ImgMouseDown(view, &press, from);
                frame.ImgMouseMove(view, &move, to);
                frame.ImgMouseUp(view, &release, to);
            }
        }
        PictureCommand::waitForPacking();
        state.counters["steps"] = view->Picture()->undoStack()->count();
        grown = residentMegabytes() - before;
    }
    state.counters["rss_growth_MB"] = grown;
    state.SetLabel(state.range(0) == 0 ? "20 colour steps" : "straighten, blank, 18 strokes");
}

// One segment of an eraser stroke on the 2560 x 1440 page: painted into the picture and repainted on
// screen, where only the segment's area is drawn again.
void BM_EraserSegment(benchmark::State &state)
{
    TfraCaptureItem frame;
    frame.Init(QString());
    frame.resize(1600, 1000);
    frame.show();
    QApplication::processEvents();
    TImageEnVect *view = frame.AddImg();
    view->Picture()->setImage(page(0));
    frame.Eraser(20);
    QApplication::processEvents();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent move(QEvent::MouseMove, QPointF(), QPointF(), Qt::NoButton, Qt::LeftButton, {});
    frame.ImgMouseDown(view, &press, QPointF(100, 100));
    double x = 100;
    for (auto _ : state) {
        x = x > 900 ? 100 : x + 6;
        frame.ImgMouseMove(view, &move, QPointF(x, 100 + x / 3));
        view->viewport()->repaint();
    }
}

// Ten items of three screenshot-like pages each, slightly tilted (0.4° to 2.2°), in varied faces, sizes,
// inks and lighting: what "水平所有项" and "漂白所有项" work through.
struct OpenItems
{
    QTabWidget pages;
    TCapture list{&pages, static_cast<CaptureSource *>(nullptr)};
    QList<QImage> originals;

    OpenItems()
    {
        for (int i = 0; i < 30; ++i) {
            const auto lighting = i % 3 == 2 ? RenderedPages::Lighting::Uneven : RenderedPages::Lighting::Flat;
            originals.append(RenderedPages::textPage(PageSize, (i % 2 ? -1 : 1) * (0.4 + 0.06 * i), 100 + i, lighting));
        }
        for (int item = 0; item < 10; ++item) {
            TfraCaptureItem *frame = list.CreateCaptureItem(QString());
            for (int p = 0; p < 3; ++p)
                frame->AddImg();
        }
        reset();
    }
    void reset()
    {
        for (int i = 0; i < 30; ++i) {
            PictureModel *picture = list.GetItem(i / 3)->GetImg(i % 3)->Picture();
            picture->setImage(originals.at(i));
            picture->undoStack()->clear();
        }
        PictureCommand::waitForPacking();
    }
};

OpenItems &openItems()
{
    // The editors are widgets: they must go while the application still exists, not with the program's statics.
    static std::unique_ptr<OpenItems> items;
    if (!items) {
        items = std::make_unique<OpenItems>();
        qAddPostRoutine([] { items.reset(); });
    }
    return *items;
}

void BM_BatchOverAllItems(benchmark::State &state)
{
    OpenItems &items = openItems();
    const bool straighten = state.range(0) == 0;
    items.list.BatchThreads = state.range(1) == 0 ? 1 : ImageOps::defaultThreadCount();
    for (auto _ : state) {
        state.PauseTiming();
        items.reset();
        state.ResumeTiming();
        if (straighten)
            items.list.HorizontalAll();
        else
            items.list.PiaoBaiAll();
    }
    state.SetLabel(std::string(straighten ? "straighten all" : "blank all") + ", 30 pictures, "
                   + (items.list.BatchThreads == 1 ? "1 thread" : "all cores"));
    state.counters["threads"] = items.list.BatchThreads;
}

} // namespace

BENCHMARK(BM_BatchOverAllItems)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvAdaptiveThreshold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankOut)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeptonicaPixDeskew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Straighten)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyUndoSteps)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraserSegment)->Unit(benchmark::kMicrosecond);

ZORVENT_BENCHMARK_MAIN();
