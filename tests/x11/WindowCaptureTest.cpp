#include "PrivateXServer.h"
#include "X11TestSupport.h"

#include "capture/forms/CaptureTheDesktop.h"
#include "capture/forms/CaptureTheObject.h"
#include "capture/KioCapture.h"
#include "capture/screens/PointerDrawing.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11CursorImage.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "platform/x11/X11Windows.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <X11/keysym.h>

// Captures of whole windows, on two monitors under a window manager (openbox): windows of test clients
// with known pictures, taken by handle from the live screen and picked by the user on the frozen one.

namespace {

// What the screen shows at `rect` now, 24 bits per pixel.
QImage Screen(const QRect &rect)
{
    return X11ScreenGrabber(X11Display::application()).grab(rect).convertToFormat(QImage::Format_RGB888);
}

QRect Frame(unsigned long window)
{
    const X11Display display = X11Display::application();
    return X11WindowRect(display, X11TopLevelWindow(display, window));
}

QRect Client(unsigned long window)
{
    return X11WindowRect(X11Display::application(), window);
}

TKioScreenCapture &QuietCapture(TKioScreenCapture &capture)
{
    capture.setDelay(0);
    capture.setMinimize(false);
    capture.setAuto(false);
    return capture;
}

// A window of ours, shown and framed by the window manager.
void ShowOwnWindow(QWidget &window, const QRect &geometry)
{
    window.setWindowTitle(QStringLiteral("我们的窗口"));
    window.setGeometry(geometry);
    window.show();
    ASSERT_TRUE(WaitFor([&] {
        return window.windowHandle() && window.windowHandle()->isExposed()
            && Frame(window.winId()) != Client(window.winId());
    }));
}

} // namespace

TEST(PrivateServer, WindowsByHandleUnderAWindowManager)
{
    RunInPrivateServer("WindowsInPrivateServer.ByHandle", {3200, 1080}, TwoMonitors, {}, true);
}

TEST(PrivateServer, PickingAWindowUnderAWindowManager)
{
    RunInPrivateServer("WindowsInPrivateServer.Picking", {3200, 1080}, TwoMonitors, {}, true);
}

TEST(WindowsInPrivateServer, ByHandle)
{
    if (!RunsInPrivateServer())
        GTEST_SKIP() << "runs inside PrivateServer.WindowsByHandleUnderAWindowManager";
    TestClientWindow framed(QRect(200, 150, 400, 300), 1, "窗口一 Window");
    const unsigned long child = framed.addChild(QRect(50, 60, 80, 40), 2);
    TestClientWindow oldTitle(QRect(700, 150, 300, 200), 3, "Plain title", TestClientWindow::Title::WmNameOnly);
    TestClientWindow straddling(QRect(1800, 400, 300, 200), 4, "Straddling");
    TestClientWindow offScreen(QRect(3050, 600, 300, 200), 5, "Off the screen");
    TestClientWindow longTitle(QRect(200, 700, 100, 100), 6, QByteArray(20000, 'x'));
    for (TestClientWindow *window : {&framed, &oldTitle, &straddling, &offScreen, &longTitle})
        ASSERT_TRUE(window->show(true));
    ASSERT_GT(Client(straddling.id()).right(), 1920);
    ASSERT_LT(Client(straddling.id()).left(), 1920);
    ASSERT_GT(Client(offScreen.id()).right(), 3199);

    TKioScreenCapture capture;
    QuietCapture(capture);
    int afterEvents = 0;
    capture.OnAfterCapture = [&](QObject *) { ++afterEvents; };

    // The client area: the application's window alone, its own child window included.
    QImage framedPicture = WindowPattern({400, 300}, 1);
    QPainter(&framedPicture).drawImage(50, 60, WindowPattern({80, 40}, 2));
    QString text;
    std::unique_ptr<QImage> picture = capture.CaptureObjectByHWND(int(framed.id()), text, true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format(), QImage::Format_RGB888);
    EXPECT_EQ(*picture, framedPicture);
    EXPECT_EQ(text, QStringLiteral("窗口一 Window"));
    EXPECT_EQ(QRect(capture.ObjectRLeft(), capture.ObjectRTop(), capture.ObjectRWidth(), capture.ObjectRHeight()),
              Client(framed.id()));
    EXPECT_EQ(afterEvents, 1);
    EXPECT_EQ(capture.CaptureCount, 1);

    // The whole window: the window manager's frame around it.
    const QRect frame = Frame(framed.id());
    ASSERT_TRUE(frame.contains(Client(framed.id())) && frame != Client(framed.id()));
    picture = capture.CaptureObjectByHWND(int(framed.id()), text, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, Screen(frame));
    EXPECT_EQ(picture->copy(Client(framed.id()).translated(-frame.topLeft())), framedPicture);
    EXPECT_EQ(capture.ObjectRLeft(), frame.left());
    EXPECT_EQ(capture.ObjectRWidth(), frame.width());

    // The frame and the application's window inside it tell each other apart.
    const X11Display display = X11Display::application();
    const unsigned long frameWindow = X11TopLevelWindow(display, framed.id());
    EXPECT_EQ(X11ClientWindow(display, frameWindow), framed.id());
    EXPECT_EQ(X11WindowOuterRect(display, framed.id()), frame);
    EXPECT_EQ(X11WindowClientRect(display, frameWindow), Client(framed.id()));
    EXPECT_EQ(X11WindowClass(display, frameWindow), (QStringList{"zorventtest", "ZorventTest"}));

    // Given the frame, the client area is still the application's window, and the title its own.
    text.clear();
    picture = capture.CaptureObjectByHWND(int(frameWindow), text, true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, framedPicture);
    EXPECT_EQ(text, QStringLiteral("窗口一 Window"));
    // A child window is a window too.
    picture = capture.CaptureObjectByHWND(int(child), text, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, WindowPattern({80, 40}, 2));

    // Titles: WM_NAME where there is no _NET_WM_NAME; a very long one cut.
    capture.CaptureObjectByHWND(int(oldTitle.id()), text, true);
    EXPECT_EQ(text, QStringLiteral("Plain title"));
    capture.CaptureObjectByHWND(int(longTitle.id()), text, true);
    EXPECT_EQ(text, QString(15999, QLatin1Char('x')));

    // Across the two monitors, whole; partly off the screen, cut to it.
    picture = capture.CaptureObjectByHWND(int(straddling.id()), text, true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, WindowPattern({300, 200}, 4));
    const QRect off = Client(offScreen.id());
    const int visible = 3200 - off.left();
    picture = capture.CaptureObjectByHWND(int(offScreen.id()), text, true);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, WindowPattern({300, 200}, 5).copy(0, 0, visible, 200));
    EXPECT_EQ(capture.ObjectRWidth(), visible);
    picture = capture.CaptureObjectByHWND(int(offScreen.id()), text, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 3200 - Frame(offScreen.id()).left());

    // A window that is gone, and none at all: an empty picture, no event, the text kept.
    unsigned long gone = 0;
    {
        TestClientWindow shortLived(QRect(10, 10, 50, 50), 7);
        gone = shortLived.id();
    }
    const int eventsBefore = afterEvents;
    const int countBefore = capture.CaptureCount;
    for (int handle : {int(gone), 0, -3}) {
        text = QStringLiteral("kept");
        picture = capture.CaptureObjectByHWND(handle, text, false);
        ASSERT_TRUE(picture) << handle;
        EXPECT_TRUE(picture->isNull()) << handle;
        EXPECT_EQ(text, QStringLiteral("kept")) << handle;
    }
    EXPECT_EQ(afterEvents, eventsBefore);
    EXPECT_EQ(capture.CaptureCount, countBefore);

    // A widget of ours: the window that holds it, frame and title bar included.
    QWidget own;
    ShowOwnWindow(own, QRect(900, 500, 300, 200));
    picture = capture.CaptureObjectByTControlp(&own, text);
    ASSERT_TRUE(picture);
    EXPECT_EQ(text, QStringLiteral("我们的窗口"));
    EXPECT_EQ(*picture, Screen(Frame(own.winId())));
}

TEST(WindowsInPrivateServer, Picking)
{
    if (!RunsInPrivateServer())
        GTEST_SKIP() << "runs inside PrivateServer.PickingAWindowUnderAWindowManager";
    TestClientWindow framed(QRect(200, 150, 400, 300), 1, "Framed");
    const unsigned long child = framed.addChild(QRect(50, 60, 80, 40), 2);
    TestClientWindow straddling(QRect(1800, 400, 300, 200), 4, "Straddling");
    TestClientWindow below(QRect(900, 600, 300, 200), 3, "Below ours");
    for (TestClientWindow *window : {&framed, &straddling, &below})
        ASSERT_TRUE(window->show(true));
    // A window of ours over the last one: the picker looks through it.
    QWidget own;
    ShowOwnWindow(own, QRect(900, 600, 300, 200));
    ASSERT_TRUE(Frame(own.winId()).intersects(Client(below.id())));
    const unsigned long framedFrame = X11TopLevelWindow(X11Display::application(), framed.id());

    XTestHand hand;
    TKioScreenCapture capture;
    QuietCapture(capture);
    capture.setMonitorNum(0);
    capture.setAuto(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    int afterEvents = 0;
    capture.OnAfterCapture = [&](QObject *) { ++afterEvents; };

    const QPoint inFramed = Client(framed.id()).topLeft() + QPoint(300, 200);
    const QPoint inChild = Client(child).center();
    const QPoint onOwn = Client(own.winId()).center();
    const QPoint onStraddling = Client(straddling.id()).topLeft() + QPoint(20, 20);
    QList<QRect> pointed;
    QRgb highlightCorner = 0;
    BasicCaptureScript<TCaptureObjectForm> script;
    const auto pointAt = [&](QPoint at, unsigned long expected) {
        script.then([&hand, at](TCaptureObjectForm *) { hand.moveTo(at); })
            .waitUntil([expected](TCaptureObjectForm *form) { return form->pointedWindow() == expected; })
            .then([&](TCaptureObjectForm *form) { pointed.append(form->pointedRect()); });
    };
    pointAt(inFramed, framedFrame);
    // The form frames the window it points at.
    script.then([&](TCaptureObjectForm *) { highlightCorner = Screen(QRect(Frame(framed.id()).topLeft(), QSize(1, 1))).pixel(0, 0); });
    pointAt(inChild, child);
    pointAt(onOwn, X11TopLevelWindow(X11Display::application(), below.id()));
    pointAt(onStraddling, X11TopLevelWindow(X11Display::application(), straddling.id()));
    script.then([&](TCaptureObjectForm *) {
        hand.button(1, true);
        hand.button(1, false);
    });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureObject();

    ASSERT_FALSE(script.timedOut()) << qPrintable(script.stall());
    EXPECT_EQ(pointed, (QList<QRect>{Frame(framed.id()), Client(child), Frame(below.id()), Frame(straddling.id())}));
    EXPECT_EQ(highlightCorner, qRgb(255, 0, 0));
    // The whole window, also its part on the other monitor.
    ASSERT_TRUE(picture);
    const QRect straddlingFrame = Frame(straddling.id());
    EXPECT_EQ(*picture, Screen(straddlingFrame));
    EXPECT_EQ(picture->copy(Client(straddling.id()).translated(-straddlingFrame.topLeft())), WindowPattern({300, 200}, 4));
    EXPECT_EQ(QRect(capture.ObjectRLeft(), capture.ObjectRTop(), capture.ObjectRWidth(), capture.ObjectRHeight()),
              straddlingFrame);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), *picture);
    EXPECT_EQ(afterEvents, 1);

    // Picking a handle: the frame of the window clicked on.
    BasicCaptureScript<TCaptureObjectForm> pick;
    pick.then([&](TCaptureObjectForm *) { hand.moveTo(inFramed); })
        .waitUntil([&](TCaptureObjectForm *form) { return form->pointedWindow() == framedFrame; })
        .then([&](TCaptureObjectForm *) {
            hand.button(3, true);
            hand.button(3, false);
        });
    pick.start();
    EXPECT_EQ(capture.LetUserPicksWindowHandle(), int(framedFrame));
    EXPECT_EQ(afterEvents, 1);

    // Closed without a pick: nothing, but the event and the count; the clipboard keeps what it had.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    BasicCaptureScript<TCaptureObjectForm> cancel;
    cancel.then([&](TCaptureObjectForm *) { hand.tapKey(XK_F4, XK_Alt_L); });
    cancel.start();
    EXPECT_EQ(capture.CaptureObject(), nullptr);
    EXPECT_EQ(afterEvents, 2);
    EXPECT_EQ(capture.CaptureCount, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST(PrivateServer, WholeMonitorsAndTheActiveWindowUnderAWindowManager)
{
    RunInPrivateServer("DesktopInPrivateServer.Modes", {3200, 1080}, TwoMonitors, {}, true);
}

TEST(DesktopInPrivateServer, Modes)
{
    if (!RunsInPrivateServer())
        GTEST_SKIP() << "runs inside PrivateServer.WholeMonitorsAndTheActiveWindowUnderAWindowManager";
    const X11Display display = X11Display::application();
    XTestHand hand;
    TKioScreenCapture capture;
    QuietCapture(capture);
    QStringList events;
    capture.OnBeforeCapture = [&](QObject *) { events << QStringLiteral("before"); };
    capture.OnAfterCapture = [&](QObject *) { events << QStringLiteral("after"); };

    // One monitor at once: MonitorNum's, wherever the pointer is.
    hand.moveTo({100, 100});
    capture.setMonitorNum(1);
    std::unique_ptr<QImage> picture = capture.SpeedCaptureDesktop();
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(1920, 0, 1280, 1024)));
    EXPECT_EQ(events, (QStringList{"before", "after"}));

    // The pointer drawn in where it fits on the monitor, not on its very edge.
    capture.setShowCursor(true);
    const struct
    {
        QPoint pointer;
        bool drawn;
    } pointers[] = {{{1925, 5}, true}, {{1920, 100}, false}, {{3190, 500}, false}, {{2500, 1010}, false}};
    for (const auto &p : pointers) {
        hand.moveTo(p.pointer);
        picture = capture.SpeedCaptureDesktop();
        ASSERT_TRUE(picture);
        QImage expected = PatternPart(QRect(1920, 0, 1280, 1024)).convertToFormat(QImage::Format_RGB32);
        if (p.drawn) {
            const X11CursorImage cursor = X11ReadCursorImage(display);
            ASSERT_FALSE(cursor.image.isNull());
            DrawPointer(expected, {cursor.image, cursor.hotSpot, cursor.position}, p.pointer - QPoint(1920, 0));
        }
        EXPECT_EQ(*picture, expected.convertToFormat(QImage::Format_RGB888)) << p.pointer.x() << "," << p.pointer.y();
    }
    capture.setShowCursor(false);

    // All monitors together: no before-capture event.
    events.clear();
    picture = capture.CaptureWholeDesktop();
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(0, 0, 3200, 1080)));
    EXPECT_EQ(events, (QStringList{"after"}));

    // The active window, with its frame.
    TestClientWindow active(QRect(1700, 300, 400, 250), 8, "Active");
    ASSERT_TRUE(active.show(true));
    ASSERT_TRUE(WaitFor([&] { return X11ActiveWindow(display) == active.id(); }));
    const int objectRLeft = capture.ObjectRLeft();
    picture = capture.CaptureActiveWindow();
    ASSERT_TRUE(picture);
    const QRect frame = Frame(active.id());
    EXPECT_EQ(*picture, Screen(frame));
    EXPECT_EQ(picture->copy(Client(active.id()).translated(-frame.topLeft())), WindowPattern({400, 250}, 8));
    EXPECT_EQ(capture.ObjectRLeft(), objectRLeft);

    // Waiting for a click: the monitor as it was frozen, with the pointer where it is after the click.
    capture.setShowCursor(true);
    capture.setMonitorNum(0);
    hand.moveTo({600, 700});
    BasicCaptureScript<TCaptureDesktopForm> click;
    click
        .then([&](TCaptureDesktopForm *) {
            hand.button(1, true);
            hand.button(1, false);
        })
        // The form ends half a second after the click.
        .waitUntil([](TCaptureDesktopForm *form) { return form == nullptr; });
    click.start();
    picture = capture.CaptureDesktop();
    ASSERT_FALSE(click.timedOut());
    ASSERT_TRUE(picture);
    QImage expected = Screen(QRect(0, 0, 1920, 1080)).convertToFormat(QImage::Format_RGB32);
    const X11CursorImage cursor = X11ReadCursorImage(display);
    DrawPointer(expected, {cursor.image, cursor.hotSpot, cursor.position}, QPoint(600, 700));
    EXPECT_EQ(*picture, expected.convertToFormat(QImage::Format_RGB888));
}
