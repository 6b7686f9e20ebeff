// The whole scrolling capture of a window of ours that scrolls a picture of 1000 x 8000 pixels in a
// viewport 1000 wide and some 600 high, on the X server named by DISPLAY (tools/run-bench.sh starts an
// Xvfb): by the wheel (a notch is 60 pixels) and by keys (Page Down, a viewport at a time). What counts
// is how much of the time goes into waiting for the window, which the capture does after every step
// until two frames in a row agree.
//
// The anchor, in the same run: one pass through the same steps as the original design makes it, a fixed
// pause after each (100 ms for the wheel, 20 ms for keys) and the screen read once; its capture walked the
// steps twice, measuring and then stitching.
//
// Two pictures: a gradient with a colour for every pixel, and a page of text.

#include "bench/BenchMain.h"

#include "capture/KioCapture.h"
#include "capture/scrolling/ScrollingCapture.h"
#include "capture/scrolling/X11ScrollingWindow.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Windows.h"
#include "tests/support/ScrollingPictureWindow.h"
#include "tests/support/TextPicture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QSize PictureSize(1000, 8000);

struct Spent
{
    qint64 pausedNs = 0;
    qint64 grabbingNs = 0;
    int grabs = 0;
    int inputs = 0;
};

// The X11 window, with the time it spends noted.
class TimedWindow : public ScrollingWindow
{
public:
    TimedWindow(unsigned long window, Spent &spent)
        : m_window(X11Display::application(), window)
        , m_spent(spent)
    {
    }
    QRect clientRect() override { return m_window.clientRect(); }
    QRect windowRect() override { return m_window.windowRect(); }
    QStringList windowClass() override { return m_window.windowClass(); }
    void takeOver(const QRect &area) override { m_window.takeOver(area); }
    Sent send(const QList<ScrollInput> &inputs) override
    {
        m_spent.inputs += int(inputs.size());
        return m_window.send(inputs);
    }
    QImage grab(const QRect &area) override
    {
        QElapsedTimer clock;
        clock.start();
        QImage frame = m_window.grab(area);
        m_spent.grabbingNs += clock.nsecsElapsed();
        ++m_spent.grabs;
        return frame;
    }
    void pause(int milliseconds) override
    {
        QElapsedTimer clock;
        clock.start();
        m_window.pause(milliseconds);
        m_spent.pausedNs += clock.nsecsElapsed();
    }
    void redraw() override { m_window.redraw(); }

private:
    X11ScrollingWindow m_window;
    Spent &m_spent;
};

QImage pictureOf(int kind)
{
    if (kind == 0)
        return TallPattern(PictureSize);
    const QString text = QStringLiteral("滚动截图把窗口能够滚动到的全部内容拼成一张图片。"
                                        "The scrolling capture stitches everything a window can scroll to. ");
    return TextPicture::render(TextPicture::pageLines(text, PictureSize), PictureSize);
}

struct Shown
{
    explicit Shown(int kind)
        : picture(pictureOf(kind))
        , window(picture, 600)
    {
        window.move(100, 80);
        window.show();
        QElapsedTimer clock;
        clock.start();
        while (!(window.windowHandle() && window.windowHandle()->isExposed()) && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        window.activateWindow();
        QCoreApplication::processEvents();
    }
    QImage picture;
    ScrollingPictureWindow window;
};

const char *kindName(int kind)
{
    return kind == 0 ? "gradient" : "text page";
}

void BM_WholeScrollingCapture(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const int kind = int(state.range(1));
    Shown shown(kind);
    Spent spent;
    TKioScreenCapture capture;
    capture.setMinimize(false);
    capture.setAuto(false);
    capture.setScrollingWindowFactory([&](CaptureScreen::WindowId window) -> std::unique_ptr<ScrollingWindow> {
        return std::make_unique<TimedWindow>(window, spent);
    });
    qint64 totalNs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<QImage> stitched = capture.CaptureObjectByTControlp_AutoScroll(&shown.window, mode, {});
        totalNs = clock.nsecsElapsed();
        const int frame = shown.window.frameWidth();
        if (!stitched
            || stitched->copy(QRect(QPoint(frame, frame), PictureSize))
                != shown.picture.convertToFormat(QImage::Format_RGB888)) {
            state.SkipWithError("the stitched picture is not the window's picture");
            return;
        }
    }
    const double delayS = capture.Delay() / 1000.0;
    state.counters["total_s"] = totalNs / 1e9;
    state.counters["delay_s"] = delayS;
    state.counters["waits_s"] = spent.pausedNs / 1e9;
    state.counters["grabs"] = spent.grabs;
    state.counters["grabs_s"] = spent.grabbingNs / 1e9;
    state.counters["rest_s"] = (totalNs - spent.pausedNs - spent.grabbingNs) / 1e9 - delayS;
    state.counters["inputs"] = spent.inputs;
    state.SetLabel(std::string(mode == 3 ? "wheel" : "keys") + ", " + kindName(kind));
}
BENCHMARK(BM_WholeScrollingCapture)
    ->Args({3, 0})
    ->Args({3, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The anchor: from the top to the end, one step after another, each followed by the original fixed
// pause and one read of the screen.
void BM_OnePassWithFixedPauses(benchmark::State &state)
{
    const int mode = int(state.range(0));
    Shown shown(0);
    QScrollBar *bar = shown.window.verticalScrollBar();
    X11ScrollingWindow window(X11Display::application(), shown.window.winId());
    const QRect area = X11WindowClientRect(X11Display::application(), shown.window.winId());
    window.takeOver(area);
    const int pause = mode == 3 ? 100 : 20;
    int steps = 0;
    for (auto _ : state) {
        bar->setValue(0);
        window.pause(pause);
        for (steps = 0; bar->value() < bar->maximum() && steps < 500; ++steps) {
            window.send(ScrollStepInputs(ScrollStep::Down, mode));
            window.pause(pause);
            benchmark::DoNotOptimize(window.grab(area));
        }
    }
    state.counters["steps"] = steps;
    state.SetLabel(mode == 3 ? "wheel, 100 ms" : "keys, 20 ms");
}
BENCHMARK(BM_OnePassWithFixedPauses)->Arg(3)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

// The window and the capture meet on a real X server.
ZORVENT_X11_BENCHMARK_MAIN("bench_scrolling_window")
