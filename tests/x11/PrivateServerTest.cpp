#include "PrivateXServer.h"
#include "X11TestSupport.h"

#include "capture/KioCapture.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

// Set-ups the shared server must not see run in a child process of this executable on an Xvfb of the
// test's own: the parent lays out the server, the child (the CaptureInPrivateServer cases) does the
// capture.

namespace {

// Drags with the left button from `from` to `to` (screen positions), then lets go.
void ScriptDrag(CaptureScript &script, XTestHand &hand, QPoint from, QPoint to, QPoint formFrom, QPoint formTo)
{
    script.then([&hand, from](TCaptureRectForm *) {
              hand.moveTo(from);
              hand.button(1, true);
          })
        .waitUntil([formFrom](TCaptureRectForm *form) {
            return form->selection().X1 == formFrom.x() && form->selection().Y1 == formFrom.y();
        })
        .then([&hand, to](TCaptureRectForm *) { hand.moveTo(to); })
        .waitUntil([formTo](TCaptureRectForm *form) {
            return form->selection().X2 == formTo.x() && form->selection().Y2 == formTo.y();
        });
}

} // namespace

TEST(PrivateServer, TwoMonitors)
{
    RunInPrivateServer("CaptureInPrivateServer.SecondMonitor", {3200, 1080}, TwoMonitors);
}

TEST(PrivateServer, DisplayScaleOfOneAndAHalf)
{
    RunInPrivateServer("CaptureInPrivateServer.Scaled", {3200, 1080}, TwoMonitors, {QStringLiteral("QT_SCALE_FACTOR=1.5")});
}

TEST(PrivateServer, DisplayScaleOfTwo)
{
    RunInPrivateServer("CaptureInPrivateServer.Scaled", {3200, 1080}, TwoMonitors, {QStringLiteral("QT_SCALE_FACTOR=2")});
}

TEST(CaptureInPrivateServer, SecondMonitor)
{
    if (!RunsInPrivateServer())
        GTEST_SKIP() << "runs inside PrivateServer.TwoMonitors";
    const QList<X11Monitor> monitors = X11Monitors(X11Display::application());
    ASSERT_EQ(monitors.size(), 2);
    EXPECT_EQ(monitors[0].geometry, TwoMonitors[0]);
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[1].geometry, TwoMonitors[1]);

    XTestHand hand;
    TKioScreenCapture capture;
    capture.setDelay(0);
    capture.setMinimize(false);
    capture.setAuto(false);

    // MonitorNum 1 wins wherever the pointer is.
    {
        hand.moveTo({500, 500});
        capture.setMonitorNum(1);
        QRect formGeometry;
        CaptureScript script;
        script.then([&](TCaptureRectForm *form) { formGeometry = form->geometry(); });
        ScriptDrag(script, hand, {1930, 10}, {2030, 60}, {10, 10}, {110, 60});
        script.then([&](TCaptureRectForm *) { hand.button(1, false); });
        script.start();
        std::unique_ptr<QImage> picture = capture.CaptureSelection();
        ASSERT_TRUE(picture);
        EXPECT_EQ(formGeometry, QRect(1920, 0, 1280, 1024));
        EXPECT_EQ(*picture, PatternPart(QRect(1930, 10, 100, 50)));
        EXPECT_EQ(capture.ObjectRLeft(), 10);
    }
    // Without a valid number: the monitor under the pointer.
    for (int monitorNum : {-1, 2, -5}) {
        hand.moveTo({2500, 900});
        capture.setMonitorNum(monitorNum);
        CaptureScript script;
        ScriptDrag(script, hand, {3000, 1000}, {3199, 1023}, {1080, 1000}, {1279, 1023});
        script.then([&](TCaptureRectForm *) { hand.button(1, false); });
        script.start();
        std::unique_ptr<QImage> picture = capture.CaptureSelection();
        ASSERT_TRUE(picture) << monitorNum;
        EXPECT_EQ(*picture, PatternPart(QRect(3000, 1000, 199, 23))) << monitorNum;
    }
    // The first monitor, its right edge against the second one.
    {
        hand.moveTo({100, 100});
        capture.setMonitorNum(-1);
        CaptureScript script;
        ScriptDrag(script, hand, {1900, 500}, {1919, 520}, {1900, 500}, {1919, 520});
        script.then([&](TCaptureRectForm *) { hand.button(1, false); });
        script.start();
        std::unique_ptr<QImage> picture = capture.CaptureSelection();
        ASSERT_TRUE(picture);
        EXPECT_EQ(*picture, PatternPart(QRect(1900, 500, 19, 20)));
    }
}

TEST(CaptureInPrivateServer, Scaled)
{
    if (!RunsInPrivateServer())
        GTEST_SKIP() << "runs inside PrivateServer.DisplayScale*";
    ASSERT_GT(qApp->devicePixelRatio(), 1.0);

    XTestHand hand;
    TKioScreenCapture capture;
    capture.setDelay(0);
    capture.setMinimize(false);
    capture.setAuto(false);

    const struct
    {
        int monitorNum;
        QPoint from, to; // screen positions, device pixels
        QPoint origin;
    } cases[] = {
        {0, {301, 203}, {421, 283}, {0, 0}},
        {1, {1923, 7}, {2043, 87}, {1920, 0}},
    };
    for (const auto &c : cases) {
        hand.moveTo(c.from);
        capture.setMonitorNum(c.monitorNum);
        QString readout;
        int nudged = -1;
        QImage shown;
        const QRect away(c.origin + QPoint(600, 400), QSize(211, 97));
        CaptureScript script;
        ScriptDrag(script, hand, c.from, c.to, c.from - c.origin, c.to - c.origin);
        script.then([&](TCaptureRectForm *form) { readout = form->sizeReadout()->text(); })
            .pause(150)
            .then([&](TCaptureRectForm *) { shown = X11ScreenGrabber(hand.display()).grab(away); })
            .then([&](TCaptureRectForm *) { hand.tapKey(0xff53 /* Right */); })
            .waitUntil([&](TCaptureRectForm *form) { return form->selection().X1 == c.from.x() - c.origin.x() + 1; })
            .pause(100)
            .then([&](TCaptureRectForm *form) {
                nudged = form->selection().X2 - (c.to.x() - c.origin.x());
                hand.button(1, false);
            });
        script.start();
        std::unique_ptr<QImage> picture = capture.CaptureSelection();
        ASSERT_TRUE(picture) << c.monitorNum << " " << qPrintable(script.stall());
        EXPECT_EQ(readout, QStringLiteral("120 x 80 pixels"));
        EXPECT_EQ(nudged, 1) << "one device pixel per arrow key";
        // The form shows the frozen monitor one to one, not scaled.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB888), PatternPart(away)) << c.monitorNum;
        EXPECT_EQ(*picture, PatternPart(QRect(c.from + QPoint(1, 0), QSize(120, 80)))) << c.monitorNum;
    }
}
