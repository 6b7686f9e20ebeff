// From the capture hot key pressed through XTest to the selection form mapped on the screen, on the X server
// named by DISPLAY (tools/run-bench.sh starts an Xvfb of 3840 x 2160, without a window manager). The road
// runs through the main window: the hot key's command, the before-capture event (minimising, the mode), the
// capture component's delay of 500 ms, the freeze of the monitor and the form. Every figure is reported
// less those 500 ms, which the learner is meant to wait.
//
// Anchor in the same run: a bare program doing the same job with nothing of ours in between: a key taken
// on the root window, the same 500 ms waited in the event loop, the monitor read through shared memory and
// a plain full-screen window showing it.
//
// The first, cold press of the process is reported as the counter first_ms of each.

#include "bench/BenchMain.h"

#include "app/CaptureHotKeys.h"
#include "app/uZorventMain.h"
#include "capture/forms/FrozenMonitorForm.h"
#include "capture/KioCapture.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "store/uIniOptions.h"
#include "store/udmMain.h"

#include <QAbstractNativeEventFilter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double DelayMs = 500.0;
constexpr int Presses = 12;

// Notes the moment the X server tells that a window of ours was mapped.
class MapWatch : public QAbstractNativeEventFilter
{
public:
    MapWatch() { qApp->installNativeEventFilter(this); }
    ~MapWatch() override { qApp->removeNativeEventFilter(this); }

    void expect(std::function<bool(unsigned long window)> wanted)
    {
        m_wanted = std::move(wanted);
        mapped.reset();
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || mapped || !m_wanted)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return false;
        if (m_wanted(reinterpret_cast<const xcb_map_notify_event_t *>(event)->window))
            mapped = Clock::now();
        return false;
    }

    std::optional<Clock::time_point> mapped;

private:
    std::function<bool(unsigned long)> m_wanted;
};

// A key pressed and let go through XTest, on a connection of its own, as a user's hand; when it went down.
Clock::time_point press(const X11Display &hand, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(hand, keysym);
    const Clock::time_point down = Clock::now();
    XTestFakeKeyEvent(hand, code, True, CurrentTime);
    XFlush(hand);
    XTestFakeKeyEvent(hand, code, False, CurrentTime);
    XSync(hand, False);
    return down;
}

bool serveUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times `presses` runs of `once` (milliseconds less the delay, or a negative value when it failed) and
// reports them: the benchmark's time per press, and the first, median and slowest press.
void report(benchmark::State &state, const std::function<double()> &once)
{
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = once();
        if (ms < -DelayMs) {
            state.SkipWithError("the form did not come");
            return;
        }
        times.push_back(ms);
        state.SetIterationTime(std::max(ms, 0.0) / 1000.0);
    }
    if (times.empty())
        return;
    state.counters["first_ms"] = times.front();
    std::vector<double> sorted(times.begin() + 1, times.end());
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty()) {
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["max_ms"] = sorted.back();
    }
}

// A program folder of its own holding the shipped database and skins, with the data module open on it.
class ProgramFolder
{
public:
    ProgramFolder()
        : m_previous(Prompts::setInstance(&m_quiet))
    {
        qputenv("ZORVENT_HOME", m_dir.path().toLocal8Bit());
        QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db"), m_dir.filePath(QStringLiteral("Quelmar_Zorvent.db")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("Custom")));
        for (const QString &file : QDir(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/") + file, m_dir.filePath(QStringLiteral("Custom/") + file));
        if (!IniOptions)
            IniOptions = new TIniOptions();
        m_dm = std::make_unique<TdmMain>();
    }
    ~ProgramFolder()
    {
        m_dm.reset();
        Prompts::setInstance(m_previous);
    }

private:
    QuietPrompts m_quiet;
    Prompts *m_previous;
    QTemporaryDir m_dir;
    std::unique_ptr<TdmMain> m_dm;
};

// The program's road: F2 on the main window's hot key to the capture form mapped.
void BM_HotKeyToSelectionForm(benchmark::State &state)
{
    ProgramFolder folder;
    IniOptions->setConstCapture_TiMu(QStringLiteral("F2"));
    {
        TfrmZorventMain window;
        window.show();
        // The learner's window has been on the screen for a while when the key comes: painted, settled.
        serveUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        QElapsedTimer settle;
        settle.start();
        serveUntil([&] { return settle.elapsed() > 500; });
        if (!window.hotKeys->isRegistered(CaptureHotKeys::C_TiMu_ID)) {
            state.SkipWithError("F2 could not be registered");
            return;
        }
        const X11Display hand = X11Display::open();
        MapWatch watch;
        report(state, [&] {
            watch.expect([](unsigned long mapped) {
                FrozenMonitorForm *form = FrozenMonitorForm::runningForm();
                if (!form || form->winId() != mapped)
                    return false;
                // Done with it: the capture ends as a closed selection does.
                QTimer::singleShot(0, form, [form] { form->close(); });
                return true;
            });
            const Clock::time_point down = press(hand, XK_F2);
            if (!serveUntil([&] { return watch.mapped && !TKioScreenCapture::isCapturing(); }))
                return -2 * DelayMs;
            // The road ends with the window minimised; the next press starts from the shown window.
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            serveUntil([&] { return window.myAppPattern == apNormal; });
            return milliseconds(*watch.mapped - down) - DelayMs;
        });
    }
}
BENCHMARK(BM_HotKeyToSelectionForm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Presses);

// A plain full-screen window that paints a picture of the screen.
class ScreenPicture : public QWidget
{
public:
    explicit ScreenPicture(QImage picture)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::X11BypassWindowManagerHint)
        , m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(m_picture.rect());
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

// Anchor: a key of its own (F9) taken on the root window, the same wait, the monitor read and shown.
void BM_AnchorBareKeyFreezeAndMap(benchmark::State &state)
{
    X11HotKeys keys;
    if (!keys.registerKey(9, QKeyCombination(Qt::Key_F9))) {
        state.SkipWithError("F9 could not be taken");
        return;
    }
    const X11Display display = X11Display::application();
    const X11Display hand = X11Display::open();
    MapWatch watch;
    unsigned long shown = 0;
    bool done = false;
    QObject::connect(&keys, &X11HotKeys::activated, [&] {
        FrozenMonitorForm::pause(int(DelayMs));
        X11ScreenGrabber grabber(display);
        ScreenPicture picture(grabber.grab(grabber.rootRect(), X11ScreenGrabber::PadByte::AsIs));
        shown = picture.winId();
        picture.show();
        serveUntil([&] { return watch.mapped.has_value(); });
        shown = 0;
        done = true;
    });
    report(state, [&] {
        done = false;
        watch.expect([&shown](unsigned long mapped) { return shown && mapped == shown; });
        const Clock::time_point down = press(hand, XK_F9);
        if (!serveUntil([&] { return done; }) || !watch.mapped)
            return -2 * DelayMs;
        return milliseconds(*watch.mapped - down) - DelayMs;
    });
}
BENCHMARK(BM_AnchorBareKeyFreezeAndMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Presses);

} // namespace

int main(int argc, char **argv)
{
    // Hot keys and windows on the real X server, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_hotkey needs an X server (DISPLAY)\n");
        return 1;
    }
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
