#include "PrivateXServer.h"
#include "X11TestSupport.h"

#include "capture/forms/CaptureFreehand.h"
#include "capture/forms/CaptureIcon.h"
#include "capture/forms/CaptureSpecificRect.h"
#include "capture/forms/SelectionDimensions.h"
#include "capture/KioCapture.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/keysym.h>

// The frames that follow the pointer, the freehand outline and the regions, against the known picture
// of the root window: on the shared server (one monitor of 3840 x 2160) and on two monitors of which
// the second has another display scale.

namespace {

TKioScreenCapture &QuietCapture(TKioScreenCapture &capture)
{
    capture.setDelay(0);
    capture.setMinimize(false);
    capture.setAuto(false);
    return capture;
}

// The pattern at `rect`, black where it runs off a screen of `screen`.
QImage PatternOnScreen(const QRect &rect, const QRect &screen)
{
    QImage expected(rect.size(), QImage::Format_RGB888);
    expected.fill(Qt::black);
    const QRect inside = rect & screen;
    QPainter(&expected).drawImage(inside.topLeft() - rect.topLeft(), PatternPart(inside));
    return expected;
}

// Draws an outline through `points` (screen positions), the right button held from a pixel off the first
// one (a press records no point), and lets go of it with the left button. `origin`: the monitor's corner.
template <class Script>
void ScriptOutline(Script &script, XTestHand &hand, const QList<QPoint> &points, QPoint origin = {})
{
    script.then([&hand, first = points.first()](TCaptureFreehandForm *) {
        hand.moveTo(first + QPoint(1, 1));
        hand.button(3, true);
    });
    for (int i = 0; i < points.size(); ++i) {
        script.then([&hand, p = points[i]](TCaptureFreehandForm *) { hand.moveTo(p); })
            .waitUntil([i, p = points[i] - origin](TCaptureFreehandForm *form) {
                return int(form->points().size()) == i + 1 && form->points().back() == p;
            });
    }
    script.then([&hand](TCaptureFreehandForm *) {
        hand.button(3, false);
        hand.button(1, true);
        hand.button(1, false);
    });
}

class FramesOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        pattern = std::make_unique<RootPattern>(X11Display::application());
        QuietCapture(capture);
    }

    XTestHand hand;
    std::unique_ptr<RootPattern> pattern;
    TKioScreenCapture capture;
};

} // namespace

TEST_F(FramesOnX11, ASquareFollowsThePointerAndTheArrowsAndIsCutAtTheScreensEdge)
{
    hand.moveTo({1000, 700});
    BasicCaptureScript<TCaptureIconForm> script;
    script.then([this](TCaptureIconForm *) { hand.moveTo({1200, 800}); })
        .waitUntil([](TCaptureIconForm *form) { return form->X1 == 1200 && form->Y1 == 800; });
    for (int i = 1; i <= 2; ++i)
        script.then([this](TCaptureIconForm *) { hand.tapKey(XK_Right); })
            .waitUntil([i](TCaptureIconForm *form) { return form->X1 == 1200 + i; });
    script.then([this](TCaptureIconForm *) { hand.tapKey(XK_Return); });
    script.start();
    std::unique_ptr<QImage> picture = capture.CaptureLargeIcon();
    ASSERT_FALSE(script.timedOut()) << qPrintable(script.stall());
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(1202, 800, 48, 48)));

    // Over the screen's bottom right corner: black beyond it.
    hand.moveTo({3820, 2140});
    BasicCaptureScript<TCaptureIconForm> corner;
    corner.then([this](TCaptureIconForm *) {
        hand.button(1, true);
        hand.button(1, false);
    });
    corner.start();
    picture = capture.CaptureLargeIcon();
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternOnScreen(QRect(3820, 2140, 48, 48), QRect(0, 0, 3840, 2160)));
}

TEST_F(FramesOnX11, AFreehandOutlineKeepsTheFrozenScreenInsideAndWhiteOutside)
{
    BasicCaptureScript<TCaptureFreehandForm> script;
    // A triangle: the last point is left out of the outline.
    ScriptOutline(script, hand, {{400, 300}, {700, 300}, {700, 500}, {400, 300}, {400, 500}});
    script.start();
    std::unique_ptr<QImage> picture = capture.CapturePolygon();
    ASSERT_FALSE(script.timedOut()) << qPrintable(script.stall());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->size(), QSize(300, 200));
    EXPECT_EQ(picture->pixel(290, 190), PatternPixel(690, 490)) << "inside";
    EXPECT_EQ(picture->pixel(10, 190), qRgb(255, 255, 255)) << "outside";
}

TEST_F(FramesOnX11, AFixedSizeFrameAndRegionsCutToTheScreen)
{
    hand.moveTo({500, 400});
    BasicCaptureScript<TCaptureSpecificRectForm> script;
    script.waitUntil([](TCaptureSpecificRectForm *form) { return form->X1 == 500 && form->Y1 == 400; })
        .then([this](TCaptureSpecificRectForm *) {
            hand.button(1, true);
            hand.button(1, false);
        });
    script.start();
    std::unique_ptr<QImage> picture = capture.CaptureSpecificSize(100, 60);
    ASSERT_FALSE(script.timedOut()) << qPrintable(script.stall());
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(500, 400, 100, 60)));

    picture = capture.CaptureSpecificRegion(3800, 2100, 100, 100);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(3800, 2100, 40, 60)));
    picture = capture.CaptureSpecificRegionPure(-10, -20, 50, 50);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(0, 0, 40, 30)));
}

TEST_F(FramesOnX11, TheScreenFreezesBeforeTheDimensionDialogComesUp)
{
    // A program that paints its window once and never again: where the dialog was, the screen would go
    // on showing the dialog.
    const QRgb colour = qRgb(0x33, 0x66, 0x99);
    const X11Display slow = X11Display::open();
    Display *dpy = slow.get();
    XSetWindowAttributes attributes;
    attributes.background_pixmap = None;
    attributes.override_redirect = True;
    const Window window = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 3840, 2160, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixmap | CWOverrideRedirect, &attributes);
    XMapWindow(dpy, window);
    const GC gc = XCreateGC(dpy, window, 0, nullptr);
    XSetForeground(dpy, gc, colour & 0xffffff);
    XFillRectangle(dpy, window, gc, 0, 0, 3840, 2160);
    XSync(dpy, False);
    X11ScreenGrabber grabber(hand.display());

    QRect dialogArea;
    bool dialogShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TSelectionDimensionForm *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        const QRect area = dialog->frameGeometry();
        if (grabber.grab(area).pixel(area.width() / 2, area.height() / 2) == colour)
            return;
        poll.stop();
        dialogShown = true;
        dialogArea = area;
        dialog->edWidth->setValue(200);
        dialog->EdHeight->setValue(100);
        dialog->OKBtn->click();
    });
    poll.start(5);
    BasicCaptureScript<TCaptureSpecificRectForm> script;
    script.then([&](TCaptureSpecificRectForm *) { hand.moveTo(dialogArea.topLeft()); })
        .waitUntil([&](TCaptureSpecificRectForm *form) { return QPoint(form->X1, form->Y1) == dialogArea.topLeft(); })
        .then([this](TCaptureSpecificRectForm *) {
            hand.button(1, true);
            hand.button(1, false);
        });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureSpecificSizeSelection();

    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, window);
    XSync(dpy, False);
    ASSERT_TRUE(dialogShown);
    EXPECT_FALSE(script.timedOut()) << qPrintable(script.stall());
    ASSERT_TRUE(picture);
    QImage expected(200, 100, QImage::Format_RGB888);
    expected.fill(colour);
    EXPECT_EQ(*picture, expected) << "the dialog got into the frozen picture";
}

TEST(PrivateServer, FramesOnAMonitorOfAnotherScale)
{
    RunInPrivateServer("FramesInPrivateServer.AnotherScale", {3200, 1080}, TwoMonitors,
                       {QStringLiteral("QT_SCREEN_SCALE_FACTORS=1;2")});
}

TEST(FramesInPrivateServer, AnotherScale)
{
    if (!RunsInPrivateServer())
        GTEST_SKIP() << "runs inside PrivateServer.FramesOnAMonitorOfAnotherScale";
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(screens[0]->devicePixelRatio(), 1.0);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
    XTestHand hand;
    TKioScreenCapture capture;
    QuietCapture(capture);

    // A frame on the second monitor: one device pixel per pixel and per arrow key.
    capture.setMonitorNum(1);
    hand.moveTo({1931, 11});
    BasicCaptureScript<TCaptureSpecificRectForm> frame;
    frame.then([&](TCaptureSpecificRectForm *) { hand.moveTo({1933, 13}); })
        .waitUntil([](TCaptureSpecificRectForm *form) { return form->X1 == 13 && form->Y1 == 13; })
        .then([&](TCaptureSpecificRectForm *) { hand.tapKey(XK_Left); })
        .waitUntil([](TCaptureSpecificRectForm *form) { return form->X1 == 12; })
        .then([&](TCaptureSpecificRectForm *) { hand.tapKey(XK_Return); });
    frame.start();
    std::unique_ptr<QImage> picture = capture.CaptureSpecificSize(100, 60);
    ASSERT_FALSE(frame.timedOut()) << qPrintable(frame.stall());
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(1932, 13, 100, 60)));

    // A square on the primary monitor over its right edge: the other monitor's pixels there.
    hand.moveTo({1900, 500});
    BasicCaptureScript<TCaptureIconForm> square;
    square.waitUntil([](TCaptureIconForm *form) { return form->X1 == 1900; })
        .then([&](TCaptureIconForm *) { hand.tapKey(XK_Return); });
    square.start();
    picture = capture.CaptureIcon();
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(1900, 500, 32, 32)));

    // Regions: from the second monitor's corner, and in screen coordinates cut to the screen.
    picture = capture.CaptureSpecificRegion(10, 20, 100, 50);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(1930, 20, 100, 50)));
    picture = capture.CaptureSpecificRegionPure(3150, 1000, 100, 100);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(3150, 1000, 50, 80)));

    // The freehand outline stays on the primary monitor.
    BasicCaptureScript<TCaptureFreehandForm> outline;
    ScriptOutline(outline, hand, {{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}});
    outline.start();
    picture = capture.CapturePolygon();
    ASSERT_FALSE(outline.timedOut()) << qPrintable(outline.stall());
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(100, 100, 200, 100)));
}
