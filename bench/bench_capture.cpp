// Freezing a 3840 x 2160 screen (warm, first of a run without and with the screen readied ahead, and
// Qt's own grab as the anchor), cutting a full-screen rectangle to 24 bits, and one step of the
// marching band, on the X server named by DISPLAY (tools/run-bench.sh starts an Xvfb).

#include "bench/BenchMain.h"

#include "capture/forms/CaptureTheRect.h"
#include "capture/PixelFormatFix.h"
#include "capture/screens/X11CaptureScreen.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QRect rootRect()
{
    return X11ScreenGrabber(X11Display::application()).rootRect();
}

// The freeze as the capture form takes it (through X11CaptureScreen).
void BM_FreezeScreen_X11Layer(benchmark::State &state)
{
    X11ScreenGrabber grabber(X11Display::application());
    const QRect rect = grabber.rootRect();
    for (auto _ : state) {
        QImage image = grabber.grab(rect, X11ScreenGrabber::PadByte::AsIs);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["shm"] = grabber.lastGrabUsedShm() ? 1 : 0;
    state.SetLabel(QStringLiteral("%1x%2").arg(rect.width()).arg(rect.height()).toStdString());
}
BENCHMARK(BM_FreezeScreen_X11Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with every pad byte made opaque, as a general-purpose screen picture.
void BM_FreezeScreen_X11LayerOpaque(benchmark::State &state)
{
    X11ScreenGrabber grabber(X11Display::application());
    const QRect rect = grabber.rootRect();
    for (auto _ : state) {
        QImage image = grabber.grab(rect, X11ScreenGrabber::PadByte::Opaque);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FreezeScreen_X11LayerOpaque)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first freeze of a program: a fresh connection, so nothing is kept from earlier grabs; only the grab
// is timed. Cold, the shared memory is new to both sides. Readied, it was prepared the way the capture
// component prepares the screen soon after start: the first freeze as the program meets it. Target for the
// readied one: at most a quarter of Qt's grab below.
void firstFreeze(benchmark::State &state, bool readied)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            X11Display display = X11Display::open();
            X11ScreenGrabber grabber(display);
            const QRect rect = grabber.rootRect();
            if (readied)
                grabber.prepare(rect);
            state.ResumeTiming();
            QImage image = grabber.grab(rect, X11ScreenGrabber::PadByte::AsIs);
            benchmark::DoNotOptimize(image.constBits());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_FreezeScreen_X11LayerFirstGrab(benchmark::State &state)
{
    firstFreeze(state, false);
}
BENCHMARK(BM_FreezeScreen_X11LayerFirstGrab)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FreezeScreen_X11LayerFirstGrabPrepared(benchmark::State &state)
{
    firstFreeze(state, true);
}
BENCHMARK(BM_FreezeScreen_X11LayerFirstGrabPrepared)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FreezeScreen_X11LayerGetImageFallback(benchmark::State &state)
{
    X11ScreenGrabber grabber(X11Display::application(), X11ScreenGrabber::Method::GetImage);
    const QRect rect = grabber.rootRect();
    for (auto _ : state) {
        QImage image = grabber.grab(rect);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FreezeScreen_X11LayerGetImageFallback)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FreezeScreen_QtGrabWindow(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap pixmap = screen->grabWindow(0);
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height()).toStdString());
}
BENCHMARK(BM_FreezeScreen_QtGrabWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The release of a rectangle over the whole monitor: cut from the frozen picture, 24 bits.
void BM_CropFullScreenTo24Bits(benchmark::State &state)
{
    const QImage frozen = X11ScreenGrabber(X11Display::application()).grab(rootRect());
    for (auto _ : state) {
        QImage picture = frozen.copy(frozen.rect());
        picture.convertTo(QImage::Format_RGB888);
        FixPixelFormat(picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_CropFullScreenTo24Bits)->Unit(benchmark::kMillisecond);

// One tick of the band framing the whole monitor, as the form's timer runs it: the strips under the
// band painted again from the frozen picture with the dashes moved on, sent to the server and waited for.
void BM_MarchingAntsRepaint(benchmark::State &state)
{
    const X11Display display = X11Display::application();
    X11CaptureScreen screen(display);
    TCaptureRectForm form(screen, 0);
    form.Timer1->stop();
    form.show();
    QCoreApplication::processEvents();
    display.sync();
    QCoreApplication::processEvents();
    const QPoint corner(form.width() - 1, form.height() - 1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), form.mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(corner), form.mapToGlobal(QPointF(corner)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &move);
    QCoreApplication::processEvents();
    display.sync();
    for (auto _ : state) {
        form.Timer1Timer();
        display.sync();
    }
    state.SetLabel(QStringLiteral("band %1x%2").arg(form.selection().X2 - form.selection().X1)
                       .arg(form.selection().Y2 - form.selection().Y1).toStdString());
    form.close();
}
BENCHMARK(BM_MarchingAntsRepaint)->Unit(benchmark::kMillisecond);

} // namespace

// The freeze is measured against the real X server.
ZORVENT_X11_BENCHMARK_MAIN("bench_capture")
