#include "FakeCaptureScreen.h"

#include "capture/KioCapture.h"
#include "capture/promptdialog.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QWidget>

#include <stdexcept>

namespace {

class KioCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        capture.setDelay(0);
        capture.setScreenFactory([this] { return std::make_unique<FakeCaptureScreen>(desktop); });
        QGuiApplication::clipboard()->setText(QStringLiteral("what the user had"));
    }

    static void Drag(TCaptureRectForm *form, QPoint from, QPoint to)
    {
        Press(form, from);
        DragTo(form, to);
        Release(form, to);
    }

    static bool ClipboardUntouched()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data && !data->hasImage() && data->text() == QStringLiteral("what the user had");
    }

    FakeDesktop desktop;
    TKioScreenCapture capture;
};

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
    fresh.setVersion(QStringLiteral("7.1"));
    EXPECT_EQ(fresh.Version(), QStringLiteral("6.0"));
}

TEST_F(KioCapture, ADragComesBackAs24BitsWithEventsCountAndClipboard)
{
    QStringList log;
    int countInsideAfter = -1;
    capture.OnBeforeCapture = [&](QObject *sender) {
        EXPECT_EQ(sender, &capture);
        log << QStringLiteral("before") << QString::number(desktop.grabs);
    };
    capture.OnAfterCapture = [&](QObject *sender) {
        EXPECT_EQ(sender, &capture);
        countInsideAfter = capture.CaptureCount;
        log << QStringLiteral("after");
    };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {20, 30}, {140, 110}); });

    std::unique_ptr<QImage> picture = capture.CaptureSelection();

    ASSERT_TRUE(picture);
    EXPECT_EQ(log, (QStringList{"before", "0", "after"}));
    EXPECT_EQ(picture->size(), QSize(120, 80));
    EXPECT_EQ(picture->format(), QImage::Format_RGB888);
    EXPECT_EQ(*picture, desktop.picture.copy(20, 30, 120, 80).convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(capture.Bitmap(), *picture);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), *picture);
    EXPECT_EQ(countInsideAfter, 0);
    EXPECT_EQ(capture.CaptureCount, 1);
    EXPECT_EQ(capture.ObjectRLeft(), 20);
    EXPECT_EQ(capture.ObjectRTop(), 30);
    EXPECT_EQ(capture.ObjectRWidth(), 120);
    EXPECT_EQ(capture.ObjectRHeight(), 80);
    // The foreground window's corner (100, 80) within the picture.
    EXPECT_EQ(capture.ObjectLeft(), 80);
    EXPECT_EQ(capture.ObjectTop(), 50);
    EXPECT_EQ(capture.ObjectWidth(), 300);
    EXPECT_EQ(capture.ObjectHeight(), 200);
    EXPECT_EQ(desktop.inputGrabs, 1);

    // The caller owns an independent picture.
    picture->fill(Qt::green);
    picture.reset();
    EXPECT_EQ(capture.Bitmap().pixel(0, 0), PatternPixel(20, 30));

    capture.ResetCaptureCount();
    EXPECT_EQ(capture.CaptureCount, 0);
}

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
        Key(form, Qt::Key_F4, Qt::AltModifier);
    });

    EXPECT_EQ(capture.CaptureSelection(), nullptr);
    EXPECT_FALSE(after);
    EXPECT_EQ(capture.CaptureCount, 1);
    EXPECT_EQ(capture.ObjectRWidth(), 10);
    EXPECT_EQ(capture.Bitmap().size(), QSize(10, 10));
    EXPECT_TRUE(ClipboardUntouched());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(TCaptureRectForm::runningForm(), nullptr);
}

TEST_F(KioCapture, AutoOffLeavesTheClipboard)
{
    capture.setAuto(false);
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    ASSERT_TRUE(capture.CaptureSelection());
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(KioCapture, TheMainWindowIsHiddenWhileTheScreenIsFrozenAndShownAfterwards)
{
    QWidget owner;
    owner.show();
    TKioScreenCapture component(&owner);
    component.setDelay(0);
    component.setScreenFactory([this] { return std::make_unique<FakeCaptureScreen>(desktop); });
    bool hiddenAtFreeze = false;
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
    desktop.failGrab = true;
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };

    EXPECT_THROW(capture.CaptureSelection(), std::runtime_error);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(after);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(TKioScreenCapture::isCapturing());
    EXPECT_TRUE(ClipboardUntouched());

    // A failing after-capture handler as well.
    desktop.failGrab = false;
    capture.OnAfterCapture = [](QObject *) { throw std::runtime_error("handler"); };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    EXPECT_THROW(capture.CaptureSelection(), std::runtime_error);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(TCaptureRectForm::runningForm(), nullptr);

    // And the next capture works.
    capture.OnAfterCapture = nullptr;
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    EXPECT_TRUE(capture.CaptureSelection());
}

TEST_F(KioCapture, TheDelayKeepsTheApplicationRunningAndANegativeOneDoesNotWait)
{
    capture.setDelay(150);
    QElapsedTimer clock;
    qint64 handledAt = -1;
    qint64 frozenAt = -1;
    desktop.onGrab = [&] { frozenAt = clock.elapsed(); };
    // Something the application has to do meanwhile, like a window manager's answer to a minimise.
    // Tied to `pending`, so that no timer outlives this test's locals.
    QObject pending;
    capture.OnBeforeCapture = [&](QObject *) {
        QTimer::singleShot(20, &pending, [&] { handledAt = clock.elapsed(); });
    };
    WhenFormRuns([](TCaptureRectForm *form) { Drag(form, {0, 0}, {30, 30}); });
    clock.start();
    ASSERT_TRUE(capture.CaptureSelection());
    EXPECT_GE(handledAt, 0);
    EXPECT_LT(handledAt, frozenAt);
    EXPECT_GE(frozenAt, 140);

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
        TfrmPosition *hint = TfrmPosition::openWindow();
        ASSERT_NE(hint, nullptr);
        prompt = hint->Label1->text();
        inside = hint->parentWidget() == form && hint->isVisible()
            && form->rect().contains(hint->geometry()) && hint->x() > form->width() / 2 && hint->y() < 20;
        Key(form, Qt::Key_F8);
        EXPECT_EQ(TfrmPosition::openWindow(), nullptr);
        Press(form, {10, 10});
        DragTo(form, {60, 60});
        readoutShown = form->sizeReadout()->isVisible();
        Release(form, {60, 60});
    });
    ASSERT_TRUE(capture.CaptureSelection());
    EXPECT_EQ(prompt, QStringLiteral("按下鼠标左键并开始拖动，拖动范围内的内容即为图片抓取内容。"));
    EXPECT_TRUE(inside);
    EXPECT_FALSE(readoutShown);
}
