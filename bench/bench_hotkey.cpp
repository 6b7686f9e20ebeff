// From the capture hot key pressed through XTest to the selection form fully painted on the screen, on the
// X server named by DISPLAY (tools/run-bench.sh starts an Xvfb of 3840 x 2160) with a window manager:
// openbox, started here when none runs. The road runs through the main window as a learner has it, shown
// and maximised: the hot key's command, the before-capture event (minimising, the mode), the capture
// component's delay of 500 ms, the freeze of the monitor and the form. Every figure is reported less those
// 500 ms, which the learner is meant to wait.
//
// The times are taken from outside the program: a watcher process of its own, another client of the X
// server, sees the form mapped (MapNotify on the root) and every drawing that reaches the screen after it
// (XDamage on the root window, which the server reports for the background it paints at the map and for
// every picture a client puts). The form counts as painted at the last drawing before it closes, which is
// 300 ms after it came: nothing else draws on it meanwhile; at its map when nothing draws on it at all (a
// window that paints nothing shows what the screen showed, which is the frozen picture: each press checks
// that the screen shows the form's frozen picture then). The program's own idea of when it painted does not
// count.
//
// Anchors in the same run, on the same server under the same window manager:
// - a bare Qt program doing the same job with nothing of ours in between: a key taken on the root window,
//   the same 500 ms waited in the event loop, the monitor read through shared memory and a plain
//   full-screen window painting it;
// - the least any program can do: the same key and wait, then a plain X window mapped over the screen,
//   painting nothing (without a compositing manager it shows what the screen showed), and the screen
//   copied by the server into a pixmap that becomes the window's background.
//
// Printed for each: the first, cold press of the process (first_ms), the mean of all presses (mean_ms),
// the slowest (max_ms), when the form was mapped (map_first_ms, map_mean_ms) and the machine's load over
// the last minute when the presses ended (load1).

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

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double DelayMs = 500.0;
constexpr int Presses = 12;
// How long a form stays on the screen before it is closed: far longer than any painting.
constexpr int ShownMs = 300;
// Set in the environment of the watcher process.
constexpr const char *WatcherVariable = "ZORVENT_PAINT_WATCHER";
// Printed beside each benchmark's figures: under which window manager, until when.
const char *s_conditions = "";

// Nanoseconds of the steady clock, which every process of the machine shares.
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The watcher process. For every full-screen window that bypasses the window manager (a capture form),
// it writes one line when the window goes: "form <mapped> <last drawing> <drawings>", the times in
// nanoseconds of the steady clock.
int runPaintWatcher()
{
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::printf("no damage extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const int screenArea = DisplayWidth(display, DefaultScreen(display)) * DisplayHeight(display, DefaultScreen(display));
    XSelectInput(display, root, SubstructureNotifyMask);
    XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    Window form = 0;
    long long mapped = 0, lastDrawing = 0;
    int drawings = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        const long long now = nowNs();
        if (event.type == MapNotify && event.xmap.event == root && event.xmap.override_redirect) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes)
                && attributes.width * attributes.height >= screenArea / 2) {
                form = event.xmap.window;
                mapped = lastDrawing = now;
                drawings = 0;
            }
        } else if (event.type == damageEvent + XDamageNotify) {
            if (form) {
                lastDrawing = now;
                ++drawings;
            }
        } else if (form
                   && ((event.type == UnmapNotify && event.xunmap.window == form)
                       || (event.type == DestroyNotify && event.xdestroywindow.window == form))) {
            std::printf("form %lld %lld %d\n", mapped, lastDrawing, drawings);
            std::fflush(stdout);
            form = 0;
        }
    }
}

// What the watcher saw of one form.
struct FormTimes
{
    long long mapped = 0;
    long long painted = 0;
    int drawings = 0;
};

class PaintWatcher
{
public:
    PaintWatcher()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(WatcherVariable), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        m_ready = m_process.waitForStarted(5000) && readLine(5000) == "ready";
    }
    ~PaintWatcher()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool isReady() const { return m_ready; }

    // The next form that went; nothing when none went within `milliseconds`.
    std::optional<FormTimes> next(int milliseconds = 5000)
    {
        const QByteArray line = readLine(milliseconds);
        FormTimes times;
        if (std::sscanf(line.constData(), "form %lld %lld %d", &times.mapped, &times.painted, &times.drawings) != 3)
            return std::nullopt;
        return times;
    }

private:
    QByteArray readLine(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine()) {
            if (clock.elapsed() > milliseconds)
                return {};
            m_process.waitForReadyRead(10);
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};

// openbox on the benchmark's server for as long as it lives, unless a window manager runs already.
class WindowManager
{
public:
    WindowManager()
        : m_display(X11Display::open())
    {
        if (runs())
            return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QElapsedTimer clock;
        clock.start();
        while (m_process.waitForStarted(5000) && !runs() && clock.elapsed() < 10000)
            QThread::msleep(20);
    }
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Whether the benchmark started it, or found one running.
    bool startedHere() const { return m_process.state() != QProcess::NotRunning; }

    // A window manager that runs says so on the root window.
    bool runs() const
    {
        Display *display = m_display;
        if (!display)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
        if (data)
            XFree(data);
        return items > 0;
    }

private:
    X11Display m_display;
    QProcess m_process;
};

// A key pressed and let go through XTest, on a connection of its own, as a user's hand; when it went down.
long long press(const X11Display &hand, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(hand, keysym);
    const long long down = nowNs();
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

void pauseFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    serveUntil([&] { return clock.elapsed() >= milliseconds; });
}

double sinceDelay(long long from, long long to)
{
    return double(to - from) / 1e6 - DelayMs;
}

double loadOverLastMinute()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Runs `presses` presses through `once` (which presses the key, waits until the form is gone and returns
// when the key went down, or nothing when it failed) and reports what the watcher saw.
void report(benchmark::State &state, PaintWatcher &watcher, const std::function<std::optional<long long>()> &once)
{
    if (!watcher.isReady()) {
        state.SkipWithError("the paint watcher did not start");
        return;
    }
    std::vector<double> painted, mapped;
    for (auto _ : state) {
        const std::optional<long long> down = once();
        const std::optional<FormTimes> times = down ? watcher.next() : std::nullopt;
        if (!times || times->mapped < *down) {
            state.SkipWithError("the form did not come");
            return;
        }
        painted.push_back(sinceDelay(*down, times->painted));
        mapped.push_back(sinceDelay(*down, times->mapped));
        state.SetIterationTime(std::max(painted.back(), 0.0) / 1000.0);
    }
    if (painted.empty())
        return;
    const auto mean = [](const std::vector<double> &values) {
        return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    };
    state.counters["first_ms"] = painted.front();
    state.counters["mean_ms"] = mean(painted);
    state.counters["max_ms"] = *std::max_element(painted.begin(), painted.end());
    state.counters["map_first_ms"] = mapped.front();
    state.counters["map_mean_ms"] = mean(mapped);
    state.counters["load1"] = loadOverLastMinute();
    state.SetLabel(s_conditions);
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

PaintWatcher *s_watcher = nullptr;

// The program's road: F2 on the main window's hot key to the capture form painted.
void BM_HotKeyToSelectionForm(benchmark::State &state)
{
    ProgramFolder folder;
    IniOptions->setConstCapture_TiMu(QStringLiteral("F2"));
    TfrmZorventMain window;
    // The learner's window has been on the screen for a while when the key comes: managed, painted,
    // settled.
    const auto showSettled = [&] {
        window.show();
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        serveUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        pauseFor(500);
    };
    showSettled();
    if (!window.hotKeys->isRegistered(CaptureHotKeys::C_TiMu_ID)) {
        state.SkipWithError("F2 could not be registered");
        return;
    }
    const X11Display hand = X11Display::open();
    X11ScreenGrabber screen(hand);
    bool showedFrozen = true;
    report(state, *s_watcher, [&]() -> std::optional<long long> {
        // Done with the form once it has been up for a while: the capture ends as a closed selection does.
        // The screen must show the frozen monitor by then.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            FrozenMonitorForm *form = FrozenMonitorForm::runningForm();
            if (!form || !form->windowHandle() || !form->windowHandle()->isExposed())
                return;
            closer.stop();
            QTimer::singleShot(ShownMs, form, [&, form] {
                showedFrozen = showedFrozen && screen.grab(form->monitorRect()) == form->fBmp();
                form->close();
            });
        });
        closer.start(2);
        const long long down = press(hand, XK_F2);
        if (!serveUntil([&] { return !closer.isActive() && !TKioScreenCapture::isCapturing(); }))
            return std::nullopt;
        // The road ends with the window minimised; the next press starts from the shown window.
        serveUntil([&] { return window.myAppPattern == apNormal; });
        showSettled();
        if (!showedFrozen)
            return std::nullopt;
        return down;
    });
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

// Runs `show` each time the anchor's key (F9, taken on the root window) comes, as the program does with
// F2; `show` waits the delay and puts the form up for ShownMs.
void runAnchor(benchmark::State &state, const std::function<void()> &show)
{
    X11HotKeys keys;
    if (!keys.registerKey(9, QKeyCombination(Qt::Key_F9))) {
        state.SkipWithError("F9 could not be taken");
        return;
    }
    const X11Display hand = X11Display::open();
    bool done = false;
    QObject::connect(&keys, &X11HotKeys::activated, [&] {
        show();
        done = true;
    });
    report(state, *s_watcher, [&]() -> std::optional<long long> {
        done = false;
        const long long down = press(hand, XK_F9);
        if (!serveUntil([&] { return done; }))
            return std::nullopt;
        pauseFor(200);
        return down;
    });
}

// Anchor: the monitor read into the program and painted by a plain Qt window.
void BM_AnchorBareKeyFreezeAndPaint(benchmark::State &state)
{
    const X11Display display = X11Display::application();
    runAnchor(state, [&] {
        FrozenMonitorForm::pause(int(DelayMs));
        X11ScreenGrabber grabber(display);
        ScreenPicture picture(grabber.grab(grabber.rootRect(), X11ScreenGrabber::PadByte::AsIs));
        picture.show();
        serveUntil([&] { return picture.windowHandle()->isExposed(); });
        pauseFor(ShownMs);
    });
}
BENCHMARK(BM_AnchorBareKeyFreezeAndPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Presses);

// Anchor, the floor: a window put over the screen, painting nothing, and the screen kept by the server.
void BM_AnchorBareKeyServerSideFreeze(benchmark::State &state)
{
    const X11Display display = X11Display::open();
    runAnchor(state, [&] {
        FrozenMonitorForm::pause(int(DelayMs));
        Display *dpy = display;
        const Window root = DefaultRootWindow(dpy);
        const int screen = DefaultScreen(dpy);
        const unsigned width = DisplayWidth(dpy, screen), height = DisplayHeight(dpy, screen);
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        attributes.background_pixmap = None;
        const Window window = XCreateWindow(dpy, root, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWOverrideRedirect | CWBackPixmap, &attributes);
        XMapRaised(dpy, window);
        const Pixmap frozen = XCreatePixmap(dpy, root, width, height, DefaultDepth(dpy, screen));
        XGCValues values;
        values.subwindow_mode = IncludeInferiors;
        const GC gc = XCreateGC(dpy, frozen, GCSubwindowMode, &values);
        XCopyArea(dpy, root, frozen, gc, 0, 0, width, height, 0, 0);
        XSetWindowBackgroundPixmap(dpy, window, frozen);
        XSync(dpy, False);
        pauseFor(ShownMs);
        XDestroyWindow(dpy, window);
        XFreeGC(dpy, gc);
        XFreePixmap(dpy, frozen);
        XSync(dpy, False);
    });
}
BENCHMARK(BM_AnchorBareKeyServerSideFreeze)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Presses);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(WatcherVariable))
        return runPaintWatcher();
    // Hot keys and windows on the real X server, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_hotkey needs an X server (DISPLAY)\n");
        return 1;
    }
    QApplication app(argc, argv);
    WindowManager windowManager;
    if (!windowManager.runs()) {
        std::fprintf(stderr, "bench_hotkey: no window manager (openbox) runs on the server\n");
        return 1;
    }
    PaintWatcher watcher;
    s_watcher = &watcher;
    s_conditions = windowManager.startedHere() ? "openbox, until painted" : "its own window manager, until painted";
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
