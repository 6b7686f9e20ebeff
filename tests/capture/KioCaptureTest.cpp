/*
 * Runs every capture mode of TKioScreenCapture against a FakeDesktop supplied through the screen
 * factory. A form's mouse and key actions are queued with WhenFormRuns before the capture call,
 * which then shows the form and plays them: dragging a rectangle with TCaptureRectForm, pointing
 * at windows with TCaptureObjectForm, and clicking on a monitor with TCaptureDesktopForm. Other
 * modes take the screen at once, with no form. Each test checks the returned RGB888 picture
 * against the desktop, along with Bitmap, the ObjectR and Object rectangles, CaptureCount, the
 * before and after events, the clipboard and the main window. The failure tests make the grab or a
 * handler throw and check that the cursor, the grabs, the running forms and the capturing flag are
 * all put back.
 */
#include "FakeCaptureScreen.h"

#include "capture/forms/CaptureTheDesktop.h"
#include "capture/forms/CaptureTheObject.h"
#include "capture/KioCapture.h"
#include "capture/forms/promptdialog.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

class KioCapture : public ::testing::Test
{
protected:
    // No delay keeps the tests fast, and the seeded clipboard text is what ClipboardUntouched
    // looks for.
    void SetUp() override
    {
        capture.setDelay(0);
        capture.setScreenFactory([this] { return std::make_unique<FakeCaptureScreen>(desktop); });
        QGuiApplication::clipboard()->setText(QStringLiteral("what the user had"));
    }

    // A whole press, move and release on one form; the selection runs from `from` to `to`.
    static void Drag(TCaptureRectForm *form, QPoint from, QPoint to)
    {
        Press(form, from);
        DragTo(form, to);
        Release(form, to);
    }

    // True only while the seeded text is still there and no image has been put beside it; a
    // clipboard with no data at all counts as touched.
    static bool ClipboardUntouched()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data && !data->hasImage() && data->text() == QStringLiteral("what the user had");
    }

    FakeDesktop desktop;
    TKioScreenCapture capture;
};

// `picture` with the band of `edges` on it: dashes black, gaps white, later pixels over earlier ones.
QImage WithBand(QImage picture, const QList<MarchingAnts::Edge> &edges)
{
    // The picture is taken by value, so the caller's copy stays unchanged; where two edges share a
    // pixel, the later edge decides its colour.
    for (const MarchingAnts::Edge &edge : edges) {
        for (int i = 0; i < edge.length(); ++i)
            picture.setPixel(edge.point(i), edge.dash[i] ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return picture;
}

} // namespace

TEST_F(KioCapture, ValuesAtCreation)
{
    TKioScreenCapture fresh;
    EXPECT_TRUE(fresh.Auto());
    EXPECT_EQ(fresh.Delay(), 500);
    EXPECT_TRUE(fresh.Minimize());
    EXPECT_FALSE(fresh.ShowCursor());
    EXPECT_TRUE(fresh.ShowHint());
    EXPECT_EQ(fresh.MonitorNum(), -1);
    EXPECT_FALSE(fresh.ShowInfoDialog());
    EXPECT_EQ(fresh.CaptureCount, 0);
    EXPECT_TRUE(fresh.Bitmap().isNull());
    EXPECT_EQ(fresh.ObjectRWidth(), 0);
    EXPECT_EQ(fresh.frameWidth(), 32);
    EXPECT_EQ(fresh.frameHeight(), 32);
    // The setter is ignored: Version stays "6.0".
    fresh.setVersion(QStringLiteral("7.1"));
    EXPECT_EQ(fresh.Version(), QStringLiteral("6.0"));
}

TEST_F(KioCapture, ADragComesBackAs24BitsWithEventsCountAndClipboard)
{
    QStringList log;
    int countInsideAfter = -1;
    // The grab count logged here is 0, so the before event fires before the screen is frozen.
    capture.OnBeforeCapture = [&](QObject *sender) {
        EXPECT_EQ(sender, &capture);
        log << QStringLiteral("before") << QString::number(desktop.grabs);
    };
    capture.OnAfterCapture = [&](QObject *sender) {
        EXPECT_EQ(sender, &capture);
        countInsideAfter = capture.CaptureCount;
        log << QStringLiteral("after");
    };
    // From (20, 30) to (140, 110): a selection of 140 − 20 = 120 by 110 − 30 = 80, whose corner is
    // the press point.
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {20, 30}, {140, 110}); });

    std::unique_ptr<QImage> picture = capture.CaptureSelection();

    ASSERT_TRUE(picture);
    EXPECT_EQ(log, (QStringList{"before", "0", "after"}));
    EXPECT_EQ(picture->size(), QSize(120, 80));
    EXPECT_EQ(picture->format(), QImage::Format_RGB888);
    EXPECT_EQ(*picture, desktop.picture.copy(20, 30, 120, 80).convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(capture.Bitmap(), *picture);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), *picture);
    // 0 inside the handler and 1 afterwards: the count is raised after OnAfterCapture returns.
    EXPECT_EQ(countInsideAfter, 0);
    EXPECT_EQ(capture.CaptureCount, 1);
    EXPECT_EQ(capture.ObjectRLeft(), 20);
    EXPECT_EQ(capture.ObjectRTop(), 30);
    EXPECT_EQ(capture.ObjectRWidth(), 120);
    EXPECT_EQ(capture.ObjectRHeight(), 80);
    // The foreground window's corner (100, 80) within the picture.
    EXPECT_EQ(capture.ObjectLeft(), 80);
    EXPECT_EQ(capture.ObjectTop(), 50);
    // The window's full 300 by 200, not cut down to the selection.
    EXPECT_EQ(capture.ObjectWidth(), 300);
    EXPECT_EQ(capture.ObjectHeight(), 200);
    // The form took the keyboard and the pointer exactly once.
    EXPECT_EQ(desktop.inputGrabs, 1);

    // The caller owns an independent picture.
    picture->fill(Qt::green);
    // After the caller's copy is painted over and dropped, Bitmap still shows the desktop at (20,
    // 30), so the two do not share pixels.
    picture.reset();
    EXPECT_EQ(capture.Bitmap().pixel(0, 0), PatternPixel(20, 30));

    capture.ResetCaptureCount();
    EXPECT_EQ(capture.CaptureCount, 0);
}

// A press and release on one point selects nothing: a null picture, yet the after event fires and
// the count rises; with nothing to copy, the clipboard stays.
TEST_F(KioCapture, AClickGivesAnEmptyPictureThatCountsButLeavesTheClipboard)
{
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {50, 50}, {50, 50}); });
    std::unique_ptr<QImage> picture = capture.CaptureSelection();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isNull());
    EXPECT_TRUE(after);
    EXPECT_EQ(capture.CaptureCount, 1);
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(KioCapture, ClosingTheFormReturnsNothingAndChangesNothing)
{
    // A capture before, so that there is something to keep.
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {10, 10}); });
    ASSERT_TRUE(capture.CaptureSelection());
    QGuiApplication::clipboard()->setText(QStringLiteral("what the user had"));

    QWidget mainWindow;
    mainWindow.show();
    capture.setMainWindow(&mainWindow);
    capture.setMinimize(true);
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    WhenFormRuns([](TCaptureRectForm *form) {
        Press(form, {5, 5});
        DragTo(form, {200, 200});
        Key(form, Qt::Key_Escape); // no key cancels: the form stays
        EXPECT_EQ(TCaptureRectForm::runningForm(), form);
        // Alt+F4 closes the form, and CaptureSelection then returns nullptr, unlike the empty
        // picture a click gives.
        Key(form, Qt::Key_F4, Qt::AltModifier);
    });

    EXPECT_EQ(capture.CaptureSelection(), nullptr);
    EXPECT_FALSE(after);
    // Neither the after event nor the count moves, and Bitmap and ObjectR keep the earlier
    // capture.
    EXPECT_EQ(capture.CaptureCount, 1);
    EXPECT_EQ(capture.ObjectRWidth(), 10);
    EXPECT_EQ(capture.Bitmap().size(), QSize(10, 10));
    EXPECT_TRUE(ClipboardUntouched());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(TCaptureRectForm::runningForm(), nullptr);
}

TEST_F(KioCapture, AutoOffLeavesTheClipboard)
{
    // With Auto off the picture is still returned; only the copy to the clipboard is skipped.
    capture.setAuto(false);
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    ASSERT_TRUE(capture.CaptureSelection());
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(KioCapture, TheMainWindowIsHiddenWhileTheScreenIsFrozenAndShownAfterwards)
{
    QWidget owner;
    owner.show();
    // The owner is passed as the parent rather than through setMainWindow, and it is hidden all
    // the same.
    TKioScreenCapture component(&owner);
    component.setDelay(0);
    component.setScreenFactory([this] { return std::make_unique<FakeCaptureScreen>(desktop); });
    bool hiddenAtFreeze = false;
    // Reads the owner's visibility at the moment of the grab, which is the moment that matters.
    desktop.onGrab = [&] { hiddenAtFreeze = !owner.isVisible(); };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    ASSERT_TRUE(component.CaptureSelection());
    EXPECT_TRUE(hiddenAtFreeze);
    EXPECT_TRUE(owner.isVisible());
    EXPECT_GE(desktop.flushes, 1);

    // With Minimize off the window stays.
    component.setMinimize(false);
    desktop.onGrab = [&] { hiddenAtFreeze = !owner.isVisible(); };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    ASSERT_TRUE(component.CaptureSelection());
    EXPECT_FALSE(hiddenAtFreeze);
}

TEST_F(KioCapture, AFailureInTheMiddleShowsTheMainWindowAgainAndEndsTheCapture)
{
    QWidget mainWindow;
    mainWindow.show();
    capture.setMainWindow(&mainWindow);
    // The fake grab throws std::runtime_error, and CaptureSelection lets it through.
    desktop.failGrab = true;
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };

    EXPECT_THROW(capture.CaptureSelection(), std::runtime_error);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(after);
    // No override cursor is left behind, and the capturing flag is cleared, so the next capture is
    // not taken for a nested one.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(TKioScreenCapture::isCapturing());
    EXPECT_TRUE(ClipboardUntouched());

    // A failing after-capture handler as well.
    desktop.failGrab = false;
    // The picture has been taken by now; the exception still gets through, and the main window and
    // the form are put back.
    capture.OnAfterCapture = [](QObject *) { throw std::runtime_error("handler"); };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    EXPECT_THROW(capture.CaptureSelection(), std::runtime_error);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(TCaptureRectForm::runningForm(), nullptr);

    // And the next capture works.
    capture.OnAfterCapture = nullptr;
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    // The failures above left nothing behind that would stop a new capture.
    EXPECT_TRUE(capture.CaptureSelection());
}

TEST_F(KioCapture, WhereTheScreenKeepsThePictureTheFormOnlyDrawsTheBandOverItAndCutsFromIt)
{
    // The screen keeps the frozen picture itself: nothing is grabbed, and the form draws only the
    // band, which the fake desktop records in keptShown.
    desktop.keepsPicture = true;
    const QImage frozen = desktop.picture;
    bool kept = false;
    QImage shown, expected;
    WhenFormRuns([&](TCaptureRectForm *form) {
        kept = form->showsKeptPicture();
        // The screen changes after the freeze: the form shows, and cuts, what was frozen.
        desktop.picture.fill(Qt::red);
        // Pressed at (300, 200), dragged past it and then back to (100, 50): the selection turns
        // into (100, 50) to (300, 200), 200 by 150, and the band drawn at (320, 230) must be gone.
        Press(form, {300, 200});
        DragTo(form, {320, 230});
        DragTo(form, {100, 50});
        shown = desktop.keptShown;
        // The frozen picture with the band's current edges is exactly what the form should have
        // shown at that moment.
        expected = WithBand(frozen, form->selection().Edges());
        Release(form, {100, 50});
    });
    std::unique_ptr<QImage> picture = capture.CaptureSelection();

    EXPECT_TRUE(kept);
    EXPECT_EQ(desktop.grabs, 0);
    // The band where it is now, and nothing left of where it was.
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, frozen.copy(100, 50, 200, 150).convertToFormat(QImage::Format_RGB888));

    // A kept picture that cannot be read gives the learner the message, not an empty capture.
    desktop.failKeptRead = true;
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    try {
        capture.CaptureSelection();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &error) {
        // The exact text of UnreadableScreenMessage, not some other error.
        EXPECT_STREQ(error.what(), UnreadableScreenMessage);
    }
    EXPECT_FALSE(after);
    // Cleared after the failure, as in the other failure tests.
    EXPECT_FALSE(TKioScreenCapture::isCapturing());
}

TEST_F(KioCapture, TheDelayKeepsTheApplicationRunningAndANegativeOneDoesNotWait)
{
    // The timer set in the before handler fires after 20 ms, inside the 150 ms delay, so the delay
    // has to keep processing events for handledAt to come before frozenAt.
    capture.setDelay(150);
    QElapsedTimer clock;
    qint64 handledAt = -1;
    qint64 frozenAt = -1;
    desktop.onGrab = [&] { frozenAt = clock.elapsed(); };
    // Something the application has to do meanwhile, like a window manager's answer to a minimise.
    // Tied to `pending`, so that no timer outlives this test's locals.
    QObject pending;
    capture.OnBeforeCapture = [&](QObject *) {
        // Given `pending` as its context, the timer goes away with it at the end of the test.
        QTimer::singleShot(20, &pending, [&] { handledAt = clock.elapsed(); });
    };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    clock.start();
    ASSERT_TRUE(capture.CaptureSelection());
    EXPECT_GE(handledAt, 0);
    EXPECT_LT(handledAt, frozenAt);
    // 140 of the 150 ms is accepted.
    EXPECT_GE(frozenAt, 140);

    // A negative delay skips the wait; the 2000 ms bound only rules out a long wait.
    capture.setDelay(-1);
    capture.OnBeforeCapture = nullptr;
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    clock.restart();
    ASSERT_TRUE(capture.CaptureSelection());
    EXPECT_LT(frozenAt, 2000);
}

TEST_F(KioCapture, ASecondCaptureWhileOneRunsGetsNothing)
{
    std::unique_ptr<QImage> nested(new QImage);
    bool nestedEvents = false;
    // A second instance, yet isCapturing is static, so a capture in any instance refuses one
    // started in another.
    TKioScreenCapture other;
    other.setScreenFactory([this] { return std::make_unique<FakeCaptureScreen>(desktop); });
    other.OnBeforeCapture = [&](QObject *) { nestedEvents = true; };
    WhenFormRuns([&](TCaptureRectForm *form) {
        nested = other.CaptureSelection();
        Drag(form, {0, 0}, {30, 30});
    });
    ASSERT_TRUE(capture.CaptureSelection());
    EXPECT_EQ(nested, nullptr);
    EXPECT_FALSE(nestedEvents);
    // Only the outer capture grabbed the screen.
    EXPECT_EQ(desktop.grabs, 1);
}

TEST_F(KioCapture, MonitorNumPicksTheMonitor)
{
    desktop.monitors = {QRect(0, 0, 640, 480), QRect(640, 0, 400, 300)};
    desktop.picture = PatternDesktop({1040, 480});
    desktop.pointer = {10, 10};
    const struct
    {
        int monitorNum;
        int expectedLeft;
    } cases[] = {{1, 640}, {0, 0}, {2, 0}, {-5, 0}};
    for (const auto &c : cases) {
        capture.setMonitorNum(c.monitorNum);
        WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {10, 10}, {20, 20}); });
        std::unique_ptr<QImage> picture = capture.CaptureSelection();
        ASSERT_TRUE(picture);
        // The picture's first pixel is the desktop's at the monitor's left + 10, 10.
        EXPECT_EQ(picture->pixel(0, 0), PatternPixel(c.expectedLeft + 10, 10)) << c.monitorNum;
    }
}

TEST_F(KioCapture, TheHintWindowShowsThePromptInsideTheForm)
{
    capture.setShowInfoDialog(true);
    capture.setShowHint(false);
    QString prompt;
    bool inside = false;
    bool readoutShown = true;
    WhenFormRuns([&](TCaptureRectForm *form) {
        // ShowInfoDialog opens the hint inside the form, in its right half and near the top; F8
        // then closes it.
        TfrmPosition *hint = TfrmPosition::openWindow();
        ASSERT_NE(hint, nullptr);
        prompt = hint->Label1->text();
        inside = hint->parentWidget() == form && hint->isVisible()
            && form->rect().contains(hint->geometry()) && hint->x() > form->width() / 2 && hint->y() < 20;
        Key(form, Qt::Key_F8);
        EXPECT_EQ(TfrmPosition::openWindow(), nullptr);
        Press(form, {10, 10});
        DragTo(form, {60, 60});
        // With ShowHint off, the size readout stays hidden while dragging.
        readoutShown = form->sizeReadout()->isVisible();
        Release(form, {60, 60});
    });
    ASSERT_TRUE(capture.CaptureSelection());
    // The prompt text is compared word for word.
    EXPECT_EQ(prompt, QStringLiteral("按下鼠标左键并开始拖动，拖动范围内的内容即为图片抓取内容。"));
    EXPECT_TRUE(inside);
    EXPECT_FALSE(readoutShown);
}

namespace {

QRect ObjectR(const TKioScreenCapture &capture)
{
    return QRect(capture.ObjectRLeft(), capture.ObjectRTop(), capture.ObjectRWidth(), capture.ObjectRHeight());
}

QRect Object(const TKioScreenCapture &capture)
{
    return QRect(capture.ObjectLeft(), capture.ObjectTop(), capture.ObjectWidth(), capture.ObjectHeight());
}

} // namespace

TEST_F(KioCapture, ModesThatTakeTheScreenAtOnce)
{
    // Two monitors; the pointer on the second one.
    desktop.monitors = {QRect(0, 0, 640, 480), QRect(640, 0, 400, 300)};
    desktop.picture = PatternDesktop({1040, 480});
    desktop.pointer = {700, 100};
    // Each desktop window lists its id, window rectangle, client rectangle and title; the last
    // field is true only for the window marked as ours in the picking test.
    desktop.windows = {{7, QRect(600, 80, 300, 200), QRect(604, 100, 292, 176), QStringLiteral("Editor"), false}};
    const QRect untouched(1, 2, 3, 4);
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<QImage>(TKioScreenCapture &)> capture;
        QRect picture; // where on the desktop
        bool beforeEvent;
        QRect objectR; // `untouched`: left as it was
        QRect object;
    } cases[] = {
        {"SpeedCaptureDesktop", [](TKioScreenCapture &c) { return c.SpeedCaptureDesktop(); }, {640, 0, 400, 300}, true,
         untouched, {-40, 80, 300, 200}},
        {"CaptureDesktop", [](TKioScreenCapture &c) { return c.CaptureDesktop(); }, {640, 0, 400, 300}, true, untouched,
         {-40, 80, 300, 200}},
        {"CaptureWholeDesktop", [](TKioScreenCapture &c) { return c.CaptureWholeDesktop(); }, {0, 0, 1040, 480}, false,
         untouched, {600, 80, 300, 200}},
        {"CaptureActiveWindow", [](TKioScreenCapture &c) { return c.CaptureActiveWindow(); }, {600, 80, 300, 200}, true,
         untouched, untouched},
        {"CaptureObjectByHWND whole",
         [](TKioScreenCapture &c) {
             QString text;
             return c.CaptureObjectByHWND(7, text, false);
         },
         {600, 80, 300, 200}, true, {600, 80, 300, 200}, untouched},
        {"CaptureObjectByHWND client",
         [](TKioScreenCapture &c) {
             QString text;
             return c.CaptureObjectByHWND(7, text, true);
         },
         {604, 100, 292, 176}, true, {604, 100, 292, 176}, untouched},
    };
    for (const auto &c : cases) {
        // The values 1, 2, 3, 4 mark a rectangle that a mode left as it was, to be compared with
        // `untouched`.
        capture.setObjectRLeft(1);
        capture.setObjectRTop(2);
        capture.setObjectRWidth(3);
        capture.setObjectRHeight(4);
        capture.setObjectLeft(1);
        capture.setObjectTop(2);
        capture.setObjectWidth(3);
        capture.setObjectHeight(4);
        QStringList events;
        capture.OnBeforeCapture = [&](QObject *) { events << QStringLiteral("before"); };
        capture.OnAfterCapture = [&](QObject *) { events << QStringLiteral("after"); };
        const int count = capture.CaptureCount;
        std::unique_ptr<QImage> picture = c.capture(capture);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->format(), QImage::Format_RGB888) << c.name;
        EXPECT_EQ(*picture, desktop.picture.copy(c.picture).convertToFormat(QImage::Format_RGB888)) << c.name;
        EXPECT_EQ(capture.Bitmap(), *picture) << c.name;
        EXPECT_EQ(events, c.beforeEvent ? QStringList({"before", "after"}) : QStringList({"after"})) << c.name;
        EXPECT_EQ(capture.CaptureCount, count + 1) << c.name;
        EXPECT_EQ(ObjectR(capture), c.objectR) << c.name;
        EXPECT_EQ(Object(capture), c.object) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), *picture) << c.name;
    }
    // None of them showed a form.
    EXPECT_EQ(desktop.inputGrabs, 0);
}

TEST_F(KioCapture, WindowsPartlyOffTheScreenAreCutToItAndNoWindowGivesAnEmptyPicture)
{
    // The window runs 20 rows above the desktop; cut to it, 200 by 100 becomes 80 by 80 at (560,
    // 0), the width being what remains before x = 640.
    desktop.windows = {{7, QRect(560, -20, 200, 100), QRect(570, 0, 180, 80), QStringLiteral("Half out"), false}};
    std::unique_ptr<QImage> picture = capture.CaptureActiveWindow();
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, desktop.picture.copy(560, 0, 80, 80).convertToFormat(QImage::Format_RGB888));
    QString text;
    picture = capture.CaptureObjectByHWND(7, text, false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(80, 80));
    EXPECT_EQ(ObjectR(capture), QRect(560, 0, 80, 80));

    // No window has the user's attention.
    desktop.windows.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("what the user had"));
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    picture = capture.CaptureActiveWindow();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isNull());
    EXPECT_TRUE(after);
    // Two pictures above and the empty one: an empty active-window capture counts as well.
    EXPECT_EQ(capture.CaptureCount, 3);
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(KioCapture, AWindowByHandleHandsBackItsTitleCut)
{
    desktop.windows[0].text = QString(20000, QLatin1Char('t'));
    QString text = QStringLiteral("old");
    ASSERT_TRUE(capture.CaptureObjectByHWND(7, text, true));
    // Cut to 15999 characters, and handed back through the reference.
    EXPECT_EQ(text, QString(15999, QLatin1Char('t')));

    // No such window: an empty picture at once, nothing else.
    bool events = false;
    capture.OnBeforeCapture = [&](QObject *) {};
    capture.OnAfterCapture = [&](QObject *) { events = true; };
    text = QStringLiteral("old");
    // An unknown handle returns at once with an empty picture: the title stays "old", no event
    // fires, and the count stays 1.
    std::unique_ptr<QImage> picture = capture.CaptureObjectByHWND(99, text, true);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isNull());
    EXPECT_EQ(text, QStringLiteral("old"));
    EXPECT_FALSE(events);
    EXPECT_EQ(capture.CaptureCount, 1);
}

TEST_F(KioCapture, PickingAWindowSkipsOurOwnAndCutsItFromTheFrozenScreen)
{
    // Our own window lies over part of theirs: at (120, 90) both are present and ours must be
    // passed over.
    desktop.windows = {{3, QRect(40, 40, 200, 100), QRect(40, 40, 200, 100), QStringLiteral("Ours"), true},
                       {7, QRect(100, 80, 300, 200), QRect(104, 100, 292, 176), QStringLiteral("Theirs"), false}};
    capture.setShowInfoDialog(true);
    QString prompt;
    bool promptFits = false;
    QList<CaptureScreen::WindowId> pointed;
    const QImage frozen = desktop.picture;
    WhenFormRuns<TCaptureObjectForm>([&](TCaptureObjectForm *form) {
        if (QLabel *label = TfrmPosition::openWindow() ? TfrmPosition::openWindow()->Label1 : nullptr) {
            prompt = label->text();
            // Three lines: the label has grown to hold them.
            promptFits = label->height() >= label->heightForWidth(label->width())
                && label->parentWidget()->rect().contains(label->geometry());
        }
        // The screen changes after the freeze; the picture keeps what was frozen.
        desktop.picture.fill(Qt::red);
        for (QPoint at : {QPoint(120, 90), QPoint(500, 400), QPoint(50, 50)}) {
            SendMouse(form, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            // At (500, 400) and (50, 50), where the only listed window is ours or none is,
            // pointedWindow gives 1 both times.
            pointed << form->pointedWindow();
        }
        // Our own window lies over theirs there: theirs is picked.
        Release(form, {120, 90}, Qt::RightButton);
    });
    std::unique_ptr<QImage> picture = capture.CaptureObject();
    EXPECT_EQ(prompt, QStringLiteral("Position the mouse cursor then click the left mouse button to capture an image "
                                     "of the selected object."));
    EXPECT_TRUE(promptFits);
    EXPECT_EQ(pointed, (QList<CaptureScreen::WindowId>{7, 1, 1}));
    ASSERT_TRUE(picture);
    // Cut from the picture frozen before the screen turned red.
    EXPECT_EQ(*picture, frozen.copy(100, 80, 300, 200).convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(ObjectR(capture), QRect(100, 80, 300, 200));
    EXPECT_EQ(capture.CaptureCount, 1);

    // Closed without a pick: the event and the count, but no picture and the clipboard left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("what the user had"));
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    // Unlike a cancelled CaptureSelection, closing this form still fires the after event and
    // raises the count, yet returns nullptr and keeps Bitmap from the earlier pick.
    WhenFormRuns<TCaptureObjectForm>([](TCaptureObjectForm *form) { Key(form, Qt::Key_F4, Qt::AltModifier); });
    EXPECT_EQ(capture.CaptureObject(), nullptr);
    EXPECT_TRUE(after);
    EXPECT_EQ(capture.CaptureCount, 2);
    EXPECT_TRUE(ClipboardUntouched());
    EXPECT_EQ(capture.Bitmap().size(), QSize(300, 200));

    // Picking a handle fires nothing.
    after = false;
    WhenFormRuns<TCaptureObjectForm>([](TCaptureObjectForm *form) { Release(form, {390, 270}); });
    // (390, 270) lies only in theirs, so 7; closing gives 0, and neither call fires an event.
    EXPECT_EQ(capture.LetUserPicksWindowHandle(), 7);
    WhenFormRuns<TCaptureObjectForm>([](TCaptureObjectForm *form) { Key(form, Qt::Key_F4, Qt::AltModifier); });
    EXPECT_EQ(capture.LetUserPicksWindowHandle(), 0);
    EXPECT_FALSE(after);
}

TEST_F(KioCapture, ThePointerIsDrawnInWithShowCursor)
{
    capture.setShowCursor(true);
    // The fake pointer: 4 by 4 green, its hot spot at (1, 1).
    const auto greenAt = [](const QImage &picture, QPoint corner) {
        for (int y = -1; y <= 4; ++y)
            for (int x = -1; x <= 4; ++x) {
                const QPoint p = corner + QPoint(x, y);
                const bool inside = x >= 0 && x < 4 && y >= 0 && y < 4;
                if (picture.rect().contains(p) && (picture.pixel(p) == qRgb(0, 255, 0)) != inside)
                    return false;
            }
        return true;
    };
    desktop.pointer = {50, 60};
    std::unique_ptr<QImage> picture = capture.SpeedCaptureDesktop();
    ASSERT_TRUE(picture);
    // The pointer at (50, 60) less the hot spot (1, 1) puts the corner at (49, 59).
    EXPECT_TRUE(greenAt(*picture, {49, 59}));
    // On the monitor's edge it is left out.
    desktop.pointer = {0, 60};
    picture = capture.SpeedCaptureDesktop();
    // At x = 0 the corner would fall at x = −1, and then nothing of the pointer is drawn.
    EXPECT_EQ(*picture, desktop.picture.convertToFormat(QImage::Format_RGB888));

    // The active window: stretched to 32 by 32, wherever the pointer is.
    desktop.pointer = {110, 90};
    picture = capture.CaptureActiveWindow();
    ASSERT_TRUE(picture);
    // (110, 90) less the window's corner (100, 80) is (10, 10), and less the hot spot (9, 9); 32
    // pixels run from 9 to 40, so (41, 41) is the window's own pixel at (141, 121).
    EXPECT_EQ(picture->pixel(9, 9), qRgb(0, 255, 0));
    EXPECT_EQ(picture->pixel(40, 40), qRgb(0, 255, 0));
    EXPECT_EQ(picture->pixel(41, 41), PatternPixel(141, 121));

    // Waiting for a click: the frozen monitor with the pointer where it is then.
    QElapsedTimer clock;
    clock.start();
    WhenFormRuns<TCaptureDesktopForm>([this](TCaptureDesktopForm *form) {
        desktop.pointer = {200, 100};
        // The pointer moves before the click and is drawn at its new place, corner (199, 99).
        Release(form, {200, 100}, Qt::MiddleButton);
    });
    picture = capture.CaptureDesktop();
    ASSERT_TRUE(picture);
    // Half a second before the freeze, half a second after the click.
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(greenAt(*picture, {199, 99}));
    EXPECT_EQ(desktop.inputGrabs, 1);
}

TEST_F(KioCapture, AFailureInAnyModeRestoresWhatTheCaptureChanged)
{
    QWidget mainWindow;
    mainWindow.show();
    capture.setMainWindow(&mainWindow);
    capture.setShowCursor(true);
    desktop.failGrab = true;
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<QImage>(TKioScreenCapture &)> capture;
    } cases[] = {
        {"SpeedCaptureDesktop", [](TKioScreenCapture &c) { return c.SpeedCaptureDesktop(); }},
        {"CaptureDesktop", [](TKioScreenCapture &c) { return c.CaptureDesktop(); }},
        {"CaptureWholeDesktop", [](TKioScreenCapture &c) { return c.CaptureWholeDesktop(); }},
        {"CaptureActiveWindow", [](TKioScreenCapture &c) { return c.CaptureActiveWindow(); }},
        {"CaptureObject", [](TKioScreenCapture &c) { return c.CaptureObject(); }},
        {"CaptureObjectByHWND",
         [](TKioScreenCapture &c) {
             QString text;
             return c.CaptureObjectByHWND(7, text, false);
         }},
    };
    // In each mode the grab throws, and all that the capture changed must be back as it was before
    // the next mode runs.
    for (const auto &c : cases) {
        EXPECT_THROW(c.capture(capture), std::runtime_error) << c.name;
        EXPECT_TRUE(mainWindow.isVisible()) << c.name;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
        EXPECT_FALSE(TKioScreenCapture::isCapturing()) << c.name;
        EXPECT_EQ(FrozenMonitorForm::runningForm(), nullptr) << c.name;
        EXPECT_TRUE(ClipboardUntouched()) << c.name;
    }
    // None of the failed captures counted.
    EXPECT_EQ(capture.CaptureCount, 0);

    // A failing after-capture handler while a form holds the keyboard and the pointer.
    desktop.failGrab = false;
    capture.OnAfterCapture = [](QObject *) { throw std::runtime_error("handler"); };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    EXPECT_THROW(capture.CaptureSelection(), std::runtime_error);
    // The form's hold on the keyboard and the pointer is released even though the handler threw.
    EXPECT_EQ(desktop.heldGrabs, 0);
    EXPECT_TRUE(mainWindow.isVisible());
}

// The screen is readied for the first capture by itself, once, soon after the program starts, not when
// the learner presses the key.
TEST(KioCaptureStart, TheScreenIsReadiedForTheFirstCaptureSoonAfterStart)
{
    FakeDesktop desktop;
    TKioScreenCapture component;
    // The factory is installed only after construction and is still the one used, so the readying
    // waits past the constructor.
    component.setScreenFactory([&desktop] { return std::make_unique<FakeCaptureScreen>(desktop); });
    EXPECT_EQ(desktop.prepares, 0);
    QElapsedTimer waited;
    waited.start();
    // Keeps processing events, for ten times PrepareDelay at most, until the first readying
    // happens.
    while (desktop.prepares == 0 && waited.elapsed() < 10 * TKioScreenCapture::PrepareDelay)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(desktop.prepares, 1);
    // Two more delays bring no second readying, and the screen is never grabbed.
    QTest::qWait(2 * TKioScreenCapture::PrepareDelay);
    EXPECT_EQ(desktop.prepares, 1);
    EXPECT_EQ(desktop.grabs, 0);
}
