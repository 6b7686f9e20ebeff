// The step finder of the scrolling capture: how far a window's content moved between two frames of
// 1920 x 1080, found by hashing the new frame's rows and matching them against the old frame's. The
// anchor is the plain search that compares rows byte by byte for every shift, and one read of a frame
// (memcmp of two frames) is the floor that any finder pays.
//
// Three kinds of content: a page of text (anti-aliased CJK text on white, a coloured title band), a
// photo-like picture (smooth colour with grain), and a sparse page (a line of text every 600 rows, white
// between), which is the worst case for a search, since blank rows match many shifts.

#include "bench/BenchMain.h"

#include "capture/scrolling/FrameOverlap.h"
#include "capture/scrolling/ScrollMarkers.h"
#include "tests/support/TextPicture.h"

#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

enum Content { TextPage, Photo, SparsePage };

const char *nameOf(int content)
{
    switch (content) {
    case TextPage:
        return "text page";
    case Photo:
        return "photo";
    default:
        return "sparse page";
    }
}

// A picture twice as tall (and wide) as a frame, for frames to be cut from at any shift.
QImage tallPicture(int content)
{
    const QSize size(2 * Width, 2 * Height);
    QImage image;
    if (content == Photo) {
        image = QImage(size, QImage::Format_RGB32);
        quint32 noise = 12345;
        for (int y = 0; y < size.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 29);
                row[x] = qRgb((x / 8 + grain) & 255, (y / 9 + x / 31 + grain) & 255, (200 - y / 13 + grain) & 255);
            }
        }
        return image;
    }
    const QString text = QStringLiteral("设函数f(x)=ax²+bx+c（a≠0），当判别式Δ=b²−4ac>0时，方程有两个不相等的实数根。"
                                        "例：已知二次函数的图像经过点(1,0)、(3,0)和(0,3)，求它的解析式。");
    QStringList lines = TextPicture::pageLines(text, size);
    if (content == SparsePage) {
        for (int i = 0; i < lines.size(); ++i)
            if (i % 24 != 3)
                lines[i].clear();
    }
    image = TextPicture::render(lines, size);
    if (content == TextPage) {
        QPainter painter(&image);
        painter.fillRect(0, 0, size.width(), 40, QColor(43, 87, 154));
    }
    return image;
}

struct Frames
{
    QImage before;
    QImage after;
};

Frames framesOf(int content, int shift, bool sideways)
{
    static QImage pictures[3];
    if (pictures[content].isNull())
        pictures[content] = tallPicture(content);
    const QImage &picture = pictures[content];
    // The sparse page's frames start on a blank stretch of some 570 rows.
    const QPoint start(0, content == SparsePage && !sideways ? 130 : 0);
    const QPoint moved = sideways ? QPoint(shift, 0) : QPoint(0, shift);
    return {picture.copy(QRect(start, QSize(Width, Height))), picture.copy(QRect(start + moved, QSize(Width, Height)))};
}

void report(benchmark::State &state, int content, int shift, const FrameOverlap &found, int expected)
{
    state.SetLabel(std::string(nameOf(content)) + ", shift " + std::to_string(shift));
    if (found.shift != expected)
        state.SkipWithError(("found shift " + std::to_string(found.shift)).c_str());
}

// One step as the capture takes it: the new frame's rows are hashed and matched against the old ones.
void BM_StepFinder(benchmark::State &state)
{
    const int content = int(state.range(0));
    const int shift = int(state.range(1));
    const Frames frames = framesOf(content, shift, false);
    const QList<quint64> before = LineHashes(frames.before, ScrollAxis::Vertical);
    FrameOverlap found;
    for (auto _ : state) {
        const QList<quint64> after = LineHashes(frames.after, ScrollAxis::Vertical);
        found = FindFrameOverlap(before, after, 0);
        benchmark::DoNotOptimize(found);
    }
    report(state, content, shift, found, shift < Height - 1 ? shift : 0);
}

// The anchor: for every shift from 1 up, the rows (over the same middle columns) compared byte by byte
// until one differs; the first shift whose rows all match.
void BM_StepFinderPlainCompare(benchmark::State &state)
{
    const int content = int(state.range(0));
    const int shift = int(state.range(1));
    const Frames frames = framesOf(content, shift, false);
    const MarkerSpan columns = MarkerSearchSpan(Width, 0);
    const size_t offset = size_t(columns.first) * 4;
    const size_t bytes = size_t(columns.last - columns.first + 1) * 4;
    FrameOverlap found;
    for (auto _ : state) {
        found = {};
        for (int s = 1; s < Height - 1 && found.shift == 0; ++s) {
            int y = 0;
            while (y < Height - s
                   && std::memcmp(frames.after.constScanLine(y) + offset, frames.before.constScanLine(y + s) + offset,
                                  bytes)
                       == 0)
                ++y;
            if (y == Height - s)
                found.shift = s;
        }
        benchmark::DoNotOptimize(found);
    }
    report(state, content, shift, found, shift < Height - 1 ? shift : 0);
}

// The floor: reading two frames once (two equal ones, so that the comparison runs to the end).
void BM_ReadTwoFrames(benchmark::State &state)
{
    const QImage frame = framesOf(TextPage, 60, false).after;
    const QImage copy = frame.copy();
    for (auto _ : state) {
        int same = std::memcmp(frame.constBits(), copy.constBits(), size_t(frame.sizeInBytes()));
        benchmark::DoNotOptimize(same);
    }
}

// A step sideways: columns hashed over the middle rows.
void BM_StepFinderSideways(benchmark::State &state)
{
    const int content = int(state.range(0));
    const int shift = int(state.range(1));
    const Frames frames = framesOf(content, shift, true);
    const QList<quint64> before = LineHashes(frames.before, ScrollAxis::Horizontal);
    FrameOverlap found;
    for (auto _ : state) {
        const QList<quint64> after = LineHashes(frames.after, ScrollAxis::Horizontal);
        found = FindFrameOverlap(before, after, 0);
        benchmark::DoNotOptimize(found);
    }
    report(state, content, shift, found, shift);
}

void stepCases(benchmark::internal::Benchmark *bench)
{
    for (int content : {TextPage, Photo, SparsePage})
        bench->Args({content, 60});
    bench->Args({TextPage, 1})->Args({TextPage, 1000})->Args({TextPage, Height});
}

BENCHMARK(BM_StepFinder)->Apply(stepCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepFinderPlainCompare)->Apply(stepCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTwoFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepFinderSideways)->Args({TextPage, 60})->Args({Photo, 60})->Unit(benchmark::kMillisecond);

} // namespace

ZORVENT_BENCHMARK_MAIN();
