#include "PrivateXServer.h"
#include "ScrollingPictureWindow.h"
#include "X11TestSupport.h"

#include "capture/KioCapture.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11SyntheticInput.h"
#include "platform/x11/X11WindowInput.h"
#include "platform/x11/X11Windows.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>

// The scrolling capture of a real scroll area of ours, showing a known picture of 1000 x 8000 pixels.

namespace {

const QSize PictureSize(1000, 8000);

// A window that notes the keys it gets.
class KeyLog : public QWidget
{
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << QKeySequence(event->key()).toString(); }
};

void ShowAndWait(QWidget &window, const QPoint &at)
{
    window.move(at);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
}

TKioScreenCapture &QuietCapture(TKioScreenCapture &capture)
{
    capture.setMinimize(false);
    capture.setAuto(false);
    return capture;
}

// Captures the scroll area, scrolled to 1234 first, and checks the picture pixel for pixel, where the
// window went back to, and that no key is left down.
void CaptureTheScrollArea(ScrollingPictureWindow &window, const QImage &picture, int mode)
{
    QScrollBar *bar = window.verticalScrollBar();
    bar->setValue(1234);
    WaitFor([] { return false; }, 200);
    const QPoint pointer = X11PointerPosition(X11Display::application());

    TKioScreenCapture capture;
    QuietCapture(capture);
    const std::unique_ptr<QImage> stitched = capture.CaptureObjectByTControlp_AutoScroll(&window, mode, QString());
    ASSERT_TRUE(stitched) << mode;
    // The area is the window's client area less its bottom row: the frame's top row, the picture, and the
    // frame's bottom rows but the last; the scroll bar beside.
    const int frame = window.frameWidth();
    EXPECT_EQ(stitched->size(), QSize(window.width(), frame + PictureSize.height() + frame - 1)) << mode;
    EXPECT_EQ(stitched->copy(QRect(QPoint(frame, frame), PictureSize)), picture.convertToFormat(QImage::Format_RGB888))
        << mode;
    EXPECT_EQ(QRect(capture.ObjectRLeft(), capture.ObjectRTop(), capture.ObjectRWidth(), capture.ObjectRHeight()),
              X11WindowClientRect(X11Display::application(), window.winId()).adjusted(0, 0, 0, -1));
    EXPECT_EQ(capture.CaptureCount, 1);

    // Back within one step before where it was: a wheel notch is three lines, a page the viewport.
    const int step = mode == 3 ? 3 * bar->singleStep() : bar->pageStep();
    EXPECT_EQ(bar->value(), 1234 / step * step) << mode;
    EXPECT_EQ(X11PointerPosition(X11Display::application()), pointer);
    const X11SyntheticInput keys(X11Display::application());
    for (unsigned long key : {XK_Next, XK_Prior, XK_Home, XK_Right})
        EXPECT_FALSE(keys.isKeyDown(key)) << mode;
}

} // namespace

TEST(ScrollingCaptureOnX11, ByTheWheelAndByKeysThePictureWhole)
{
    const QImage picture = TallPattern(PictureSize);
    ScrollingPictureWindow window(picture, 600);
    ShowAndWait(window, {100, 80});
    ASSERT_EQ(window.viewport()->width(), PictureSize.width());
    for (const int mode : {3, 2})
        CaptureTheScrollArea(window, picture, mode);
}

TEST(ScrollingCaptureOnX11, SidewaysByTheWheelToo)
{
    // A picture larger than the view both ways, both scroll bars showing. The wheel's sideways notches
    // must step the window sideways: over the vertical scroll bar, any notch steps it up or down.
    const QSize size(700, 560);
    const QImage picture = TallPattern(size);
    ScrollingPictureWindow window(picture, 400, 500);
    ShowAndWait(window, {100, 80});
    const QSize around = window.size() - window.viewport()->size();
    // The wheel both ways, and pages down with the wheel sideways.
    for (const int mode : {1, 0}) {
        window.verticalScrollBar()->setValue(0);
        window.horizontalScrollBar()->setValue(0);
        TKioScreenCapture capture;
        QuietCapture(capture);
        const std::unique_ptr<QImage> stitched = capture.CaptureObjectByTControlp_AutoScroll(&window, mode, QString());
        ASSERT_TRUE(stitched) << mode;
        // The client area less its bottom row.
        EXPECT_EQ(stitched->size(), size + around - QSize(0, 1)) << mode;
        const int frame = window.frameWidth();
        EXPECT_EQ(stitched->copy(QRect(QPoint(frame, frame), size)), picture.convertToFormat(QImage::Format_RGB888))
            << mode;
        EXPECT_EQ(window.horizontalScrollBar()->value(), 0) << mode;
        EXPECT_EQ(window.verticalScrollBar()->value(), 0) << mode;
    }

    // A single notch sideways, asked for on its own: the pointer goes back where the user had it.
    const QPoint pointer = X11PointerPosition(X11Display::application());
    TKioScreenCapture capture;
    capture.ScrollWindow_OneRight(int(window.winId()), 1, true);
    EXPECT_GT(window.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(window.verticalScrollBar()->value(), 0);
    EXPECT_EQ(X11PointerPosition(X11Display::application()), pointer);
}

TEST(PrivateServer, ScrollingCaptureUnderAWindowManager)
{
    RunInPrivateServer("ScrollingInPrivateServer.UnderAWindowManager", {1920, 1080}, {QRect(0, 0, 1920, 1080)}, {},
                       true);
}

TEST(ScrollingInPrivateServer, UnderAWindowManager)
{
    if (!RunsInPrivateServer())
        GTEST_SKIP() << "runs inside PrivateServer.ScrollingCaptureUnderAWindowManager";
    const QImage picture = TallPattern(PictureSize);
    ScrollingPictureWindow window(picture, 600);
    ShowAndWait(window, {100, 80});
    KeyLog other;
    other.resize(300, 200);
    ShowAndWait(other, {1400, 80});
    const X11Display display = X11Display::application();
    ASSERT_TRUE(WaitFor([&] {
        return X11WindowOuterRect(display, window.winId()) != X11WindowClientRect(display, window.winId());
    }));

    // The window manager brings the window to the front for the keys.
    X11ActivateWindow(display, other.winId());
    CaptureTheScrollArea(window, picture, 2);

    // The user goes to another window while the capture runs: it stops, and no key goes there. The
    // window stays where the capture left it, at the top.
    window.verticalScrollBar()->setValue(1234);
    TKioScreenCapture capture;
    QuietCapture(capture);
    QTimer::singleShot(1500, [&] { X11ActivateWindow(display, other.winId()); });
    EXPECT_FALSE(capture.CaptureObjectByTControlp_AutoScroll(&window, 2, QString()));
    EXPECT_EQ(capture.CaptureCount, 0);
    EXPECT_EQ(window.verticalScrollBar()->value(), 0);
    WaitFor([] { return false; }, 200);
    EXPECT_TRUE(X11IsActiveWindow(display, other.winId()));
    EXPECT_TRUE(other.keys.isEmpty()) << qPrintable(other.keys.join(", "));
}
