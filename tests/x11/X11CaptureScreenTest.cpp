#include "X11TestSupport.h"

#include "capture/KioCapture.h"
#include "capture/screens/X11CaptureScreen.h"
#include "platform/x11/X11Monitors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>

TEST(X11CaptureScreen, IsTheScreenOfTheCaptureOnX11)
{
    std::unique_ptr<CaptureScreen> screen = CaptureScreen::createDefault();
    ASSERT_NE(dynamic_cast<X11CaptureScreen *>(screen.get()), nullptr);
    EXPECT_EQ(screen->monitors(), QList<QRect>{QRect(0, 0, 3840, 2160)});

    XTestHand hand;
    hand.moveTo({1234, 987});
    EXPECT_EQ(screen->pointerPosition(), QPoint(1234, 987));
    screen->movePointerBy(-1, 1);
    EXPECT_EQ(screen->pointerPosition(), QPoint(1233, 988));
}

TEST(X11CaptureScreen, TheForegroundWindowIsTheOneWithTheFocus)
{
    QWidget window;
    window.setGeometry(200, 150, 300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    std::unique_ptr<CaptureScreen> screen = CaptureScreen::createDefault();
    ASSERT_TRUE(WaitFor([&] { return screen->foregroundWindowRect() == QRect(200, 150, 300, 200); }))
        << screen->foregroundWindowRect().x() << "," << screen->foregroundWindowRect().y();

    // A capture tells where that window's corner lies within the picture.
    RootPattern pattern(X11Display::application());
    XTestHand hand;
    TKioScreenCapture capture;
    capture.setDelay(0);
    capture.setMinimize(false);
    capture.setAuto(false);
    CaptureScript script;
    script.then([&](TCaptureRectForm *) {
              hand.moveTo({150, 100});
              hand.button(1, true);
          })
        .waitUntil([](TCaptureRectForm *form) { return form->selection().X1 == 150; })
        .then([&](TCaptureRectForm *) { hand.moveTo({400, 300}); })
        .waitUntil([](TCaptureRectForm *form) { return form->selection().X2 == 400 && form->selection().Y2 == 300; })
        .then([&](TCaptureRectForm *) { hand.button(1, false); });
    script.start();
    std::unique_ptr<QImage> picture = capture.CaptureSelection();
    ASSERT_TRUE(picture);
    EXPECT_EQ(capture.ObjectLeft(), 50);
    EXPECT_EQ(capture.ObjectTop(), 50);
    EXPECT_EQ(capture.ObjectWidth(), 300);
    EXPECT_EQ(capture.ObjectHeight(), 200);
    // The window was on the screen when it froze.
    EXPECT_NE(picture->pixel(60, 60), PatternPixel(210, 160));
    EXPECT_EQ(picture->pixel(10, 10), PatternPixel(160, 110));
}

TEST(X11CaptureScreen, WithoutAWindowManagerOrFocusThereIsNoActiveWindow)
{
    XTestHand hand;
    XSetInputFocus(hand.display().get(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(hand.display().get(), False);
    std::unique_ptr<CaptureScreen> screen = CaptureScreen::createDefault();
    EXPECT_EQ(screen->foregroundWindow(), 0u);

    TKioScreenCapture capture;
    capture.setDelay(0);
    capture.setMinimize(false);
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    std::unique_ptr<QImage> picture = capture.CaptureActiveWindow();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isNull());
    EXPECT_TRUE(after);
}
