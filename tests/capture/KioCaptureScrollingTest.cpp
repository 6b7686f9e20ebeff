/*
 * Runs TKioScreenCapture's scrolling capture against a SimulatedScrollingWindow that the fixture
 * owns, so its state can be checked after each call. SetUp installs two factories: one gives a
 * fake screen over the FakeDesktop, the other records every window id asked for and answers only
 * id 7, with a BorrowedWindow. BorrowedWindow passes each call straight to the fixture's window,
 * so the pointer, position, inputs, pauses and redraws it records stay readable afterwards. The
 * before and after handlers write to `log` whether the main window is shown and the count at that
 * moment. The tests cover the whole scrolled picture, the per-class exception lines, the ways a
 * capture ends without a picture, nested calls and single scroll steps.
 */
#include "FakeCaptureScreen.h"
#include "SimulatedScrollingWindow.h"

#include "capture/KioCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

#include <stdexcept>

namespace {

// Hands the capture a window that the test keeps, to look at afterwards.
class BorrowedWindow : public ScrollingWindow
{
public:
    // Keeps a reference, so the simulated window must outlive this wrapper; in the fixture
    // `window` is declared before `capture` and is therefore destroyed after it.
    explicit BorrowedWindow(SimulatedScrollingWindow &window)
        : m_window(window)
    {
    }
    QRect clientRect() override { return m_window.clientRect(); }
    QRect windowRect() override { return m_window.windowRect(); }
    QStringList windowClass() override { return m_window.windowClass(); }
    void takeOver(const QRect &area) override { m_window.takeOver(area); }
    Sent send(const QList<ScrollInput> &inputs) override { return m_window.send(inputs); }
    QImage grab(const QRect &area) override { return m_window.grab(area); }
    void pause(int milliseconds) override { m_window.pause(milliseconds); }
    void redraw() override { m_window.redraw(); }

private:
    // A reference, not a copy: when a test assigns a fresh SimulatedScrollingWindow to the
    // fixture's `window`, the wrapper sees the new state without being rebuilt.
    SimulatedScrollingWindow &m_window;
};

// The simulated window is window 7; there is no other.
class KioCaptureScrolling : public ::testing::Test
{
protected:
    // Both factories capture `this` and read `desktop` and `window` when they are called, not when
    // they are installed, so a loop that resets `window` between cases still hands out the current
    // one.
    void SetUp() override
    {
        capture.setScreenFactory([this] { return std::make_unique<FakeCaptureScreen>(desktop); });
        capture.setScrollingWindowFactory([this](CaptureScreen::WindowId id) -> std::unique_ptr<ScrollingWindow> {
            // The id is recorded before the check, so `asked` also shows look-ups of windows that
            // do not exist.
            asked.append(id);
            // Any id but 7 gives nullptr; the "no such window" and "no such window" one-step cases
            // depend on the capture taking that as no window at all.
            if (id != 7)
                return nullptr;
            return std::make_unique<BorrowedWindow>(window);
        });
        capture.setMainWindow(&mainWindow);
        // The first test expects "shown" here and "hidden" in the after handler, so the main
        // window is hidden between the two events.
        capture.OnBeforeCapture = [this](QObject *) {
            log << QStringLiteral("before, main window %1").arg(mainWindow.isVisible() ? "shown" : "hidden");
        };
        // The count is read inside the handler; the first test expects 0 here and 1 after the
        // call, so the count is raised only after OnAfterCapture returns.
        capture.OnAfterCapture = [this](QObject *) {
            log << QStringLiteral("after, count %1, main window %2")
                       .arg(capture.CaptureCount)
                       .arg(mainWindow.isVisible() ? "shown" : "hidden");
        };
        mainWindow.show();
        // Seeded text lets the failure cases check that a capture without a picture leaves the
        // clipboard as the user had it.
        QGuiApplication::clipboard()->setText(QStringLiteral("what the user had"));
    }

    FakeDesktop desktop;
    SimulatedScrollingWindow window;
    QWidget mainWindow;
    TKioScreenCapture capture;
    QList<CaptureScreen::WindowId> asked;
    QStringList log;
};

} // namespace

TEST_F(KioCaptureScrolling, TheWholePictureWithEventsCountAndClipboard)
{
    capture.setDelay(0);
    const std::unique_ptr<QImage> picture = capture.CaptureObjectByHWND_AutoScroll(7, 3, QString());
    ASSERT_TRUE(picture);
    // The client area less its bottom row, where the picture's last row shows at the end.
    EXPECT_EQ(*picture, window.expectedPicture(false, 1));
    EXPECT_EQ(capture.Bitmap(), *picture);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), *picture);
    // 149 rows, one fewer than the picture rows kept from the client area, because the bottom row
    // is left out as said above.
    EXPECT_EQ(QRect(capture.ObjectRLeft(), capture.ObjectRTop(), capture.ObjectRWidth(), capture.ObjectRHeight()),
              QRect(100, 60, 200, 149));
    EXPECT_EQ(log, (QStringList{"before, main window shown", "after, count 0, main window hidden"}));
    EXPECT_EQ(capture.CaptureCount, 1);
    EXPECT_TRUE(mainWindow.isVisible());
    // The window was brought to the front, with the pointer on the area's right edge for the wheel; and
    // it is back where it was.
    EXPECT_TRUE(window.takenOver);
    EXPECT_EQ(window.pointer, QPoint(291, 134));
    EXPECT_EQ(window.position, QPoint(0, 0));
    // The window needs time to come to the front: the delay is a second at least, from now on.
    EXPECT_EQ(capture.Delay(), 1000);
}

// Each exception line reads class;left;top;right;bottom with optional flags; only the first line
// whose name matches is used, as "sim" shows.
TEST_F(KioCaptureScrolling, TheExceptionLineForTheClassSetsTheAreaAndTheMode)
{
    // The simulated window's frame is 4 pixels wide with a title bar of 24: the line for its class takes
    // it off, and asks for keys; the later line for its instance name comes too late.
    const QString lines = QStringLiteral("Other;1;1;1;1\nSimulated;4;24;4;4;sendkeys\nsim;1;1;1;1");
    const std::unique_ptr<QImage> picture = capture.CaptureObjectByHWND_AutoScroll(7, 3, lines);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, window.expectedPicture(true));
    // In sendkeys mode the window gets Page Down presses and never a wheel turn.
    EXPECT_TRUE(window.received.contains(ScrollInput::pressKey(VK_NEXT)));
    EXPECT_FALSE(window.received.contains(ScrollInput::turnWheel(ScrollStep::Down)));

    // Out parameters, with the scroll mode starting at 3, for the exception line of class "Edit".
    int x1o = 0, y1o = 0, x2o = 0, y2o = 0, scrollmode = 3;
    bool stop = false;
    QString extras;
    // An "s" in a margin field stands for the scroll bar's width; the top margin given as 0 stays
    // 0, and the call returns 0.
    EXPECT_EQ(capture.CalcWindowExceptions("Edit", "Edit;s;0;s;s", x1o, y1o, x2o, y2o, scrollmode, stop, extras), 0);
    // Read from the style rather than written as a number, so the test holds under any style.
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(QList<int>({x1o, y1o, x2o, y2o}), QList<int>({scrollBar, 0, scrollBar, scrollBar}));
    EXPECT_EQ(TKioScreenCapture::Qz_GetSystemMetrics_XVScroll(), scrollBar);
    EXPECT_EQ(TKioScreenCapture::Qz_GetSystemMetrics_YHScroll(), scrollBar);
}

TEST_F(KioCaptureScrolling, WaysThatEndWithoutAPicture)
{
    const struct
    {
        const char *what;
        int handle;
        QString lines;
        int refuseAfter;
        bool nothing; // nullptr rather than an empty picture
        int count;
        QStringList log;
    } cases[] = {
        {"no such window", 9, {}, -1, false, 0, {"before, main window shown"}},
        {"an empty capture area", 7, "Simulated;0;0;9999;0", -1, true, 1, {"before, main window shown"}},
        {"the window is left for another", 7, {}, 150, true, 0, {"before, main window shown"}},
    };
    // Each case starts with an empty log, a fresh window and a zero count, so what one case leaves
    // behind cannot decide the next.
    for (const auto &c : cases) {
        log.clear();
        window = SimulatedScrollingWindow();
        // -1 never refuses; with 150 the simulated window stops taking inputs after 150 of them,
        // which the capture treats as the window being lost.
        window.refuseAfter = c.refuseAfter;
        capture.ResetCaptureCount();
        // Kept to show that a capture ending without a picture leaves the earlier Bitmap in place.
        const QImage bitmapBefore = capture.Bitmap();
        const std::unique_ptr<QImage> picture = capture.CaptureObjectByHWND_AutoScroll(c.handle, 3, c.lines);
        // An unknown window gives an empty picture and no count, while an empty area and a lost
        // window give nullptr; an empty area still counts, and in every case only the before event
        // fires.
        EXPECT_EQ(!picture, c.nothing) << c.what;
        if (picture) {
            EXPECT_TRUE(picture->isNull()) << c.what;
        }
        EXPECT_EQ(capture.CaptureCount, c.count) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
        EXPECT_EQ(capture.Bitmap(), bitmapBefore) << c.what;
        EXPECT_TRUE(mainWindow.isVisible()) << c.what;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("what the user had")) << c.what;
    }
    // Only the last case's window is left to check: exactly the 150 inputs it accepted reached it.
    EXPECT_EQ(window.received.size(), 150);
}

// The line of the window's class that cannot be read is refused before anything happens but the look-up
// of the window's class; a mistake in another class's line does not stop the capture.
TEST_F(KioCaptureScrolling, AnUnreadableExceptionLineIsRefusedBeforeAnythingHappens)
{
    try {
        capture.CaptureObjectByHWND_AutoScroll(7, 3, QStringLiteral("Other;0;0;0;0\nSimulated;0;zero;0;0"));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument &error) {
        // The message is compared word for word, so any change to the capture's wording fails
        // here.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("窗口类例外设置第2行：“zero”不是有效的整数值。"));
    }
    // Nothing was logged: the before event had not fired when the line was refused.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(asked, QList<CaptureScreen::WindowId>{7});
    // Still the default 500: the capture stopped before the point where the first test saw the
    // delay raised to 1000.
    EXPECT_EQ(capture.Delay(), 500);
    EXPECT_FALSE(window.takenOver);
    EXPECT_TRUE(window.received.isEmpty());

    asked.clear();
    capture.setDelay(0);
    // Here the bad value sits in the line for another class and is never read; the "blankstop"
    // flag on the matching line is taken without complaint.
    const std::unique_ptr<QImage> picture =
        capture.CaptureObjectByHWND_AutoScroll(7, 3, QStringLiteral("Other;0;zero;0;0\nSimulated;0;0;0;0;blankstop"));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->isNull());
    EXPECT_EQ(asked, QList<CaptureScreen::WindowId>{7});
    EXPECT_TRUE(window.takenOver);
}

TEST_F(KioCaptureScrolling, NoSecondCaptureWhileOneRuns)
{
    capture.setDelay(0);
    std::unique_ptr<QImage> inner;
    bool innerSelection = true;
    // Both nested calls run while the outer capture is under way, and both must come back with
    // nothing.
    capture.OnBeforeCapture = [&](QObject *) {
        inner = capture.CaptureObjectByHWND_AutoScroll(7, 3, QString());
        innerSelection = bool(capture.CaptureSelection());
    };
    EXPECT_TRUE(capture.CaptureObjectByHWND_AutoScroll(7, 3, QString()));
    EXPECT_FALSE(inner);
    EXPECT_FALSE(innerSelection);
    // Only the outer call looked up the window; the nested one stopped before asking the factory.
    EXPECT_EQ(asked, QList<CaptureScreen::WindowId>{7});
}

TEST_F(KioCaptureScrolling, OneStepAtATime)
{
    const ScrollInput wheelDown = ScrollInput::turnWheel(ScrollStep::Down);
    const ScrollInput wheelLeft = ScrollInput::turnWheel(ScrollStep::Left);
    const struct
    {
        const char *what;
        std::function<void()> call;
        QList<ScrollInput> sent;
        bool waits;
    } cases[] = {
        {"down, in an unknown mode the wheel", [&] { capture.ScrollWindow_OneDown(7, 7, true); }, {wheelDown}, true},
        {"up by keys", [&] { capture.ScrollWindow_OneUp(7, 2, false); }, {ScrollInput::pressKey(VK_PRIOR)}, false},
        {"the wheel sideways: nothing, no wait", [&] { capture.ScrollWindow_OneRight(7, 3, true); }, {}, false},
        {"", [&] { capture.ScrollWindow_OneLeft(7, 3, true); }, {}, false},
        {"sideways by lines", [&] { capture.ScrollWindow_OneLeft(7, 1, true); }, {wheelLeft}, true},
        {"to the top by keys", [&] { capture.ScrollWindow_FullTop(7, 2); }, RunToStartInputs(ScrollStep::Up, 2), false},
        {"to the left end by the wheel", [&] { capture.ScrollWindow_FullLeft(7, 3); },
         RunToStartInputs(ScrollStep::Left, 3), false},
        {"a wait", [&] { capture.InducePartialRepaint(7); }, {}, true},
        {"no such window", [&] { capture.ScrollWindow_OneDown(9, 3, true); }, {}, false},
    };
    // Each case gets a fresh window placed at a position other than the origin, so a call is
    // judged only by the inputs and pauses it caused.
    for (const auto &c : cases) {
        window = SimulatedScrollingWindow();
        window.position = {23, 370};
        c.call();
        EXPECT_EQ(window.received, c.sent) << c.what;
        // Only wheel steps and InducePartialRepaint wait; key steps, sideways wheel turns in mode
        // 3 and unknown windows return at once.
        EXPECT_EQ(window.pausedMilliseconds > 0, c.waits) << c.what;
    }
    window = SimulatedScrollingWindow();
    // One redraw followed by pauses totalling 40 ms, written as 2 * 20.
    capture.ForceWinRectRedraw(7);
    EXPECT_EQ(window.redraws, 1);
    EXPECT_EQ(window.pausedMilliseconds, 2 * 20);
}
