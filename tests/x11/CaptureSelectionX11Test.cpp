#include "X11TestSupport.h"

#include "capture/KioCapture.h"
#include "capture/forms/promptdialog.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QSet>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <optional>

namespace {

class CaptureOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        pattern = std::make_unique<RootPattern>(X11Display::application());
        capture.setDelay(0);
        capture.setAuto(false);
        capture.setMinimize(false);
    }

    // A drag with the left button from `from` to `to`, in screen positions.
    void scriptDrag(QPoint from, QPoint to) { ScriptDrag(script, hand, from, to); }

    // What the screen shows at `rect` now, 24 bits per pixel.
    QImage screenAt(const QRect &rect)
    {
        X11ScreenGrabber grabber(hand.display());
        return grabber.grab(rect).convertToFormat(QImage::Format_RGB888);
    }

    XTestHand hand;
    std::unique_ptr<RootPattern> pattern;
    CaptureScript script;
    TKioScreenCapture capture;
};

} // namespace

TEST_F(CaptureOnX11, ADragThroughTheServerReturnsTheScreenPixelForPixel)
{
    hand.moveTo({300, 200});
    scriptDrag({300, 200}, {100, 50});
    script.then([this](TCaptureRectForm *) { hand.button(1, false); });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureSelection();

    EXPECT_FALSE(script.timedOut());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format(), QImage::Format_RGB888);
    EXPECT_EQ(*picture, PatternPart(QRect(100, 50, 200, 150)));
    EXPECT_EQ(capture.ObjectRLeft(), 100);
    EXPECT_EQ(capture.ObjectRTop(), 50);
    EXPECT_EQ(capture.CaptureCount, 1);
}

TEST_F(CaptureOnX11, TheFormCoversTheMonitorAndTheBandMarches)
{
    QRect formGeometry;
    QList<QImage> topEdges;
    X11ScreenGrabber grabber(hand.display());
    hand.moveTo({1000, 1000});
    script.then([&](TCaptureRectForm *form) { formGeometry = form->geometry(); });
    scriptDrag({1000, 1000}, {1400, 1300});
    // Three looks at the top edge of the band on the screen, a tick or more apart.
    for (int i = 0; i < 3; ++i)
        script.pause(150).then([&](TCaptureRectForm *) { topEdges.append(grabber.grab(QRect(1000, 1000, 40, 1))); });
    // Away from the band the form shows the frozen screen as it was.
    QImage shown;
    const QRect away(2500, 1700, 300, 200);
    script.then([&](TCaptureRectForm *) { shown = grabber.grab(away); });
    script.then([this](TCaptureRectForm *) { hand.button(1, false); });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureSelection();

    ASSERT_TRUE(picture);
    EXPECT_EQ(formGeometry, QRect(0, 0, 3840, 2160));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB888), PatternPart(away));
    // The band is never part of the picture.
    EXPECT_EQ(*picture, PatternPart(QRect(1000, 1000, 400, 300)));

    ASSERT_EQ(topEdges.size(), 3);
    QSet<int> shifts;
    for (const QImage &edge : topEdges) {
        // Black and white only: three black pixels in every eight, repeating.
        int found = -1;
        for (int shift = 0; shift < 8 && found < 0; ++shift) {
            bool matches = true;
            for (int x = 0; x < edge.width() && matches; ++x)
                matches = edge.pixel(x, 0) == ((x + shift) % 8 < 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            if (matches)
                found = shift;
        }
        EXPECT_GE(found, 0);
        shifts.insert(found);
    }
    EXPECT_GE(shifts.size(), 2) << "the dashes did not march";
}

TEST_F(CaptureOnX11, EscDoesNothingAndTheCloseCommandReturnsNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    capture.setAuto(true);
    bool after = false;
    bool runningAfterEsc = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    hand.moveTo({500, 500});
    scriptDrag({500, 500}, {700, 650});
    script.then([this](TCaptureRectForm *) { hand.tapKey(XK_Escape); })
        .pause(200)
        .then([&](TCaptureRectForm *form) {
            runningAfterEsc = TCaptureRectForm::runningForm() == form && form->modalResult() == TCaptureRectForm::mrNone;
            hand.tapKey(XK_F4, XK_Alt_L);
        });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureSelection();
    hand.button(1, false);

    EXPECT_FALSE(script.timedOut());
    EXPECT_TRUE(runningAfterEsc);
    EXPECT_EQ(picture, nullptr);
    EXPECT_FALSE(after);
    EXPECT_EQ(capture.CaptureCount, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(CaptureOnX11, ArrowKeysNudgeTheHeldRectangleAndEnterCaptures)
{
    hand.moveTo({2000, 1500});
    scriptDrag({2000, 1500}, {2100, 1580});
    int rights = 0;
    QString readout;
    for (int i = 1; i <= 3; ++i)
        script.then([this](TCaptureRectForm *) { hand.tapKey(XK_Right); })
            .waitUntil([i](TCaptureRectForm *form) { return form->selection().X1 == 2000 + i; });
    script.then([this](TCaptureRectForm *) { hand.tapKey(XK_Up); })
        .waitUntil([](TCaptureRectForm *form) { return form->selection().Y1 == 1499; })
        // The pointer went along: the moving corner stays under it.
        .pause(100)
        .then([&](TCaptureRectForm *form) {
            rights = form->selection().X2;
            readout = form->sizeReadout()->text();
            hand.tapKey(XK_Return);
        });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureSelection();
    hand.button(1, false);

    EXPECT_FALSE(script.timedOut());
    EXPECT_EQ(rights, 2103);
    // The read-out gives the size that is captured, not the distance from where the drag began.
    EXPECT_EQ(readout, QStringLiteral("100 x 80 pixels"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format(), QImage::Format_RGB888);
    EXPECT_EQ(*picture, PatternPart(QRect(2003, 1499, 100, 80)));
}

TEST_F(CaptureOnX11, ADragPastTheScreenEdgeIsCutToTheMonitor)
{
    hand.moveTo({3800, 2100});
    scriptDrag({3800, 2100}, {3839, 2159});
    // The pointer cannot leave the screen; the arrow keys can push the rectangle past the edge.
    for (int i = 1; i <= 5; ++i)
        script.then([this](TCaptureRectForm *) { hand.tapKey(XK_Right); })
            .waitUntil([i](TCaptureRectForm *form) { return form->selection().X1 == 3800 + i; });
    script.then([this](TCaptureRectForm *) { hand.button(1, false); });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureSelection();

    ASSERT_TRUE(picture);
    EXPECT_EQ(capture.ObjectRLeft(), 3805);
    EXPECT_EQ(*picture, PatternPart(QRect(3805, 2100, 35, 59)));
}

TEST_F(CaptureOnX11, TheFormShowsTheScreenAsItWasAndKeepsShowingItWhileTheScreenChangesUnderIt)
{
    const QRect whole(0, 0, 3840, 2160);
    const QRect other(600, 400, 256, 256);
    const struct
    {
        const char *name;
        bool compositingManager;
    } cases[] = {{"without a compositing manager", false}, {"under a compositing manager", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pattern = std::make_unique<RootPattern>(X11Display::application());
        // A compositing manager says so by holding a selection; none composites here, but the form takes
        // the road it would take under one.
        const X11Display manager = X11Display::open();
        if (c.compositingManager) {
            Display *dpy = manager.get();
            const Window owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
            XSetSelectionOwner(dpy, XInternAtom(dpy, "_NET_WM_CM_S0", False), owner, CurrentTime);
            XSync(dpy, False);
        }
        std::optional<TestClientWindow> window(std::in_place, other, 3);
        ASSERT_TRUE(window->show(false));
        const QImage before = screenAt(whole);

        QImage whenShown, afterChange;
        CaptureScript steps;
        steps.then([&](TCaptureRectForm *) {
            whenShown = screenAt(whole);
            // Under the form the other program's window goes and the desktop turns red.
            window.reset();
            Display *dpy = manager.get();
            XSetWindowBackground(dpy, DefaultRootWindow(dpy), 0xff0000);
            XClearWindow(dpy, DefaultRootWindow(dpy));
            XSync(dpy, False);
        });
        steps.pause(100).then([&](TCaptureRectForm *) {
            afterChange = screenAt(whole);
            hand.moveTo(other.topLeft());
        });
        ScriptDrag(steps, hand, other.topLeft(), other.bottomRight() + QPoint(1, 1));
        steps.then([this](TCaptureRectForm *) { hand.button(1, false); });
        steps.start();

        std::unique_ptr<QImage> picture = capture.CaptureSelection();

        EXPECT_FALSE(steps.timedOut()) << qPrintable(steps.stall());
        EXPECT_TRUE(whenShown == before) << "the form did not show the screen as it was";
        EXPECT_TRUE(afterChange == before) << "what changed under the form showed through";
        ASSERT_TRUE(picture);
        EXPECT_EQ(*picture, before.copy(other));
    }
}

TEST_F(CaptureOnX11, AWindowInTheFormShowsOverThePictureAndThePictureComesBackWhereItGoes)
{
    capture.setShowInfoDialog(true);
    QRect prompt;
    script.then([&](TCaptureRectForm *) {
              ASSERT_NE(TfrmPosition::openWindow(), nullptr);
              prompt = TfrmPosition::openWindow()->geometry();
          })
        .waitUntil([&](TCaptureRectForm *) { return screenAt(prompt) != PatternPart(prompt); })
        .then([this](TCaptureRectForm *) { hand.tapKey(XK_F8); })
        .waitUntil([&](TCaptureRectForm *) {
            return !TfrmPosition::openWindow() && screenAt(prompt) == PatternPart(prompt);
        })
        .then([](TCaptureRectForm *form) { form->close(); });
    script.start();

    capture.CaptureSelection();

    EXPECT_FALSE(prompt.isEmpty());
    EXPECT_FALSE(script.timedOut()) << qPrintable(script.stall());
}

TEST_F(CaptureOnX11, TheBandIsDrawnAgainWhereTheSizeReadoutUncoversIt)
{
    // The size read-out first lies below (1200, 1100); then the band's right edge runs through where it
    // was, and the read-out goes on below (1230, 1400).
    const QRect edge(1230, 1001, 1, 399);
    const auto bandOnly = [&] {
        const QImage column = screenAt(edge);
        for (int y = 0; y < column.height(); ++y) {
            const QRgb pixel = column.pixel(0, y) & 0xffffff;
            if (pixel != 0 && pixel != 0xffffff)
                return false;
        }
        return true;
    };
    QRect readoutBefore;
    hand.moveTo({1000, 1000});
    // The dashes stand still: only the uncovering can draw the band again.
    script.then([](TCaptureRectForm *form) { form->Timer1->stop(); });
    scriptDrag({1000, 1000}, {1200, 1100});
    script.waitUntil([](TCaptureRectForm *form) { return form->sizeReadout()->isVisible(); })
        .then([&](TCaptureRectForm *form) {
            readoutBefore = form->sizeReadout()->geometry();
            hand.moveTo({1230, 1400});
        })
        .waitUntil([](TCaptureRectForm *form) { return form->selection().X2 == 1230 && form->selection().Y2 == 1400; })
        .waitUntil([&](TCaptureRectForm *) { return bandOnly(); })
        .then([this](TCaptureRectForm *) { hand.button(1, false); });
    script.start();

    std::unique_ptr<QImage> picture = capture.CaptureSelection();

    EXPECT_TRUE(readoutBefore.intersects(edge)) << "the read-out did not lie where the band came";
    EXPECT_FALSE(script.timedOut()) << qPrintable(script.stall());
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, PatternPart(QRect(1000, 1000, 230, 400)));
}
