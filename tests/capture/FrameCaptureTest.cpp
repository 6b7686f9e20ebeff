/*
 * Drives TKioScreenCapture through the icon squares, fixed-size frames, the dimension dialog,
 * freehand outlines and regions, each on a FakeCaptureScreen made from the fixture's FakeDesktop.
 * Interactive captures block in a modal loop, so each test schedules the user's input first with
 * WhenFormRuns or WhenDialogRuns and then calls the capture, which returns once the script ends
 * the form. Results are compared with DesktopPart of the fake desktop. CaptureCount, the frame
 * sizes and the Object getters are checked after the runs.
 */
#include "FakeCaptureScreen.h"

#include "capture/forms/CaptureFreehand.h"
#include "capture/forms/CaptureIcon.h"
#include "capture/forms/CaptureSpecificRect.h"
#include "capture/KioCapture.h"
#include "capture/forms/SelectionDimensions.h"
#include "capture/forms/promptdialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

// The frames that follow the pointer, the freehand outline and the regions, through the component on a
// fake screen.

namespace {

// Built the same way as the fake grab: black first, then the picture drawn at minus the top-left
// corner, so any part off the picture is black. It ends in RGB888 to match the format of the
// returned pictures.
QImage DesktopPart(const FakeDesktop &desktop, const QRect &rect)
{
    QImage part(rect.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    QPainter(&part).drawImage(-rect.topLeft(), desktop.picture);
    return part.convertToFormat(QImage::Format_RGB888);
}

// Runs `script` on the dimension dialog as soon as it is up; a dialog left open is cancelled.
void WhenDialogRuns(std::function<void(TSelectionDimensionForm *)> script)
{
    // Polls the active modal widget every 5 ms with no time limit and runs the script once.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, script] {
        auto *dialog = qobject_cast<TSelectionDimensionForm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        script(dialog);
        // Rejected is also the result before the dialog is accepted, so any dialog the script left
        // open without accepting it is cancelled.
        if (dialog->isVisible() && dialog->result() == QDialog::Rejected)
            QTimer::singleShot(0, dialog, &QDialog::reject);
    });
    poll->start(5);
}

class FrameCapture : public ::testing::Test
{
protected:
    // No delay and no automatic mode, so each capture waits only for the scripted input. The
    // factory makes a fresh fake screen on every request, all sharing the fixture's desktop.
    void SetUp() override
    {
        capture.setDelay(0);
        capture.setAuto(false);
        capture.setScreenFactory([this] { return std::make_unique<FakeCaptureScreen>(desktop); });
    }

    void useTwoMonitors()
    {
        // The second monitor sits to the right of the first and is only 300 high. The 1040 x 480
        // picture covers both, so its lower right part lies on neither monitor.
        desktop.monitors = {QRect(0, 0, 640, 480), QRect(640, 0, 400, 300)};
        desktop.picture = PatternDesktop({1040, 480});
    }

    FakeDesktop desktop;
    TKioScreenCapture capture;
};

} // namespace

TEST_F(FrameCapture, SquaresFollowThePointerAndAreTakenByClickOrEnter)
{
    // One row per square capture, with the expected side: 16, 32 and 48 pixels.
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<QImage>(TKioScreenCapture &)> capture;
        int side;
    } squares[] = {
        {"CaptureSmallIcon", [](TKioScreenCapture &c) { return c.CaptureSmallIcon(); }, 16},
        {"CaptureIcon", [](TKioScreenCapture &c) { return c.CaptureIcon(); }, 32},
        {"CaptureLargeIcon", [](TKioScreenCapture &c) { return c.CaptureLargeIcon(); }, 48},
    };
    // The other monitor named: the squares stay on the primary one.
    useTwoMonitors();
    capture.setMonitorNum(1);
    for (const auto &c : squares) {
        // Enter at once: the square at the pointer as it was when the form was made.
        desktop.pointer = {30, 40};
        // Scheduled before the call, because the capture call does not return until the form ends.
        WhenFormRuns<TCaptureIconForm>([](TCaptureIconForm *form) { Key(form, Qt::Key_Return); });
        std::unique_ptr<QImage> picture = c.capture(capture);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(*picture, DesktopPart(desktop, QRect(30, 40, c.side, c.side))) << c.name;

        // A right click moves it, the arrows nudge it and the pointer, a left click takes it.
        desktop.pointerMoves.clear();
        WhenFormRuns<TCaptureIconForm>([](TCaptureIconForm *form) {
            Press(form, {100, 60}, Qt::RightButton);
            Release(form, {100, 60}, Qt::RightButton);
            EXPECT_EQ(form->modalResult(), TCaptureIconForm::mrNone);
            for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Escape})
                Key(form, key);
            EXPECT_EQ(form->modalResult(), TCaptureIconForm::mrNone);
            // The right click placed the square at (100, 60). Three rights and a down add (3, 1),
            // and Escape changes nothing, so the left release takes the square at (103, 61).
            Release(form, {103, 61});
        });
        picture = c.capture(capture);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(*picture, DesktopPart(desktop, QRect(103, 61, c.side, c.side))) << c.name;
        EXPECT_EQ(desktop.pointerMoves, (QList<QPoint>{{1, 0}, {1, 0}, {1, 0}, {0, 1}})) << c.name;
    }
    // Three squares, each captured twice.
    EXPECT_EQ(capture.CaptureCount, 6);
    EXPECT_EQ(capture.ObjectRWidth(), 0) << "left as it was";
}

TEST_F(FrameCapture, ASquareOverTheMonitorsEdgeTakesTheFrozenPictureTheOtherMonitorAndBlackBeyond)
{
    useTwoMonitors();
    // At the primary monitor's bottom right corner; the screen changes after the freeze, and only the
    // part on the frozen monitor keeps what was frozen.
    const QImage frozen = desktop.picture;
    desktop.pointer = {620, 440};
    WhenFormRuns<TCaptureIconForm>([this](TCaptureIconForm *form) {
        // Runs after the freeze, so only parts of the square read from outside the frozen monitor
        // turn red.
        desktop.picture.fill(Qt::red);
        Key(form, Qt::Key_Return);
    });
    std::unique_ptr<QImage> picture = capture.CaptureLargeIcon();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->size(), QSize(48, 48));
    // Columns 0 to 19 and rows 0 to 39 are x 620 to 639 and y 440 to 479, the part on the primary
    // monitor. Pixel (25, 5) is screen (645, 445), which shows red; rows from 40 on are y 480 and
    // beyond, which lie past the picture.
    EXPECT_EQ(picture->copy(0, 0, 20, 40), frozen.copy(620, 440, 20, 40).convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(picture->pixel(25, 5), qRgb(255, 0, 0)) << "off the frozen monitor";
    EXPECT_EQ(picture->pixel(5, 45), qRgb(0, 0, 0)) << "beyond the screen";
    EXPECT_EQ(picture->pixel(25, 45), qRgb(0, 0, 0)) << "beyond the screen";
}

TEST_F(FrameCapture, AFixedSizeFrameOnTheChosenMonitor)
{
    useTwoMonitors();
    capture.setMonitorNum(1);
    capture.setShowInfoDialog(true);
    QString prompt;
    desktop.pointer = {100, 100};
    WhenFormRuns<TCaptureSpecificRectForm>([&](TCaptureSpecificRectForm *form) {
        prompt = TfrmPosition::openWindow()->Label1->text();
        // The frame stands at the pointer, from the monitor's corner.
        EXPECT_EQ(QPoint(form->X1, form->Y1), QPoint(100 - 640, 100));
        // Form position (10, 10) on monitor 1 is screen (650, 10), where the expected picture
        // starts.
        DragTo(form, {10, 10});
        Release(form, {10, 10});
    });
    std::unique_ptr<QImage> picture = capture.CaptureSpecificSize(200, 100);
    ASSERT_TRUE(picture);
    EXPECT_EQ(prompt, QStringLiteral("Position the mouse cursor (with the mouse or keyboard arrows) then click the left "
                                     "mouse button to capture an image of the the selection."));
    EXPECT_EQ(*picture, DesktopPart(desktop, QRect(650, 10, 200, 100)));
    EXPECT_EQ(capture.frameWidth(), 200);
    EXPECT_EQ(capture.frameHeight(), 100);
    EXPECT_EQ(capture.ObjectRWidth(), 0) << "left as it was";

    // A size larger than the screen is cut to it; a frame of no size gives an empty picture.
    capture.setShowInfoDialog(false);
    WhenFormRuns<TCaptureSpecificRectForm>([](TCaptureSpecificRectForm *form) { Key(form, Qt::Key_Return); });
    // The width is cut to the 1040-pixel width of the whole screen, not to the chosen monitor's
    // width.
    picture = capture.CaptureSpecificSize(100000, 30);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(1040, 30));
    EXPECT_EQ(capture.frameWidth(), 1040);
    WhenFormRuns<TCaptureSpecificRectForm>([](TCaptureSpecificRectForm *form) { Key(form, Qt::Key_Return); });
    // A zero width still returns a picture object, but the image in it is null, and the capture
    // counts; this makes 3 together with the two above.
    picture = capture.CaptureSpecificSize(0, 30);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isNull());
    EXPECT_EQ(capture.CaptureCount, 3);

    // Closed: nothing.
    WhenFormRuns<TCaptureSpecificRectForm>([](TCaptureSpecificRectForm *form) { Key(form, Qt::Key_F4, Qt::AltModifier); });
    // A frame closed with Alt+F4 returns nullptr and does not count.
    EXPECT_EQ(capture.CaptureSpecificSize(20, 20), nullptr);
    EXPECT_EQ(capture.CaptureCount, 3);
}

TEST_F(FrameCapture, TheDimensionDialogChoosesTheSizeAndItsIncrement)
{
    capture.setShowInfoDialog(true);
    QStringList seen;
    QString hintAtFrame;
    WhenDialogRuns([&](TSelectionDimensionForm *dialog) {
        seen << dialog->windowTitle() << dialog->Label1->text() << dialog->Label2->text()
             << QString::number(dialog->edWidth->value()) << QString::number(dialog->EdHeight->value())
             << QString::number(dialog->edWidth->singleStep());
        // The radio mark stands on the increment in use, and follows the choice.
        QAction *checked = nullptr;
        for (QAction *item : dialog->incrementItems())
            if (item->isChecked())
                checked = item;
        seen << (checked ? checked->text() : QString());
        for (QAction *item : dialog->incrementItems())
            if (item->text() == QStringLiteral("10"))
                item->trigger();
        for (QAction *item : dialog->incrementItems())
            if (item->isChecked())
                seen << item->text();
        seen << QString::number(dialog->edWidth->singleStep()) << QString::number(dialog->EdHeight->singleStep());
        // Stepping up from 100 with the new step of 10 gives 110.
        dialog->edWidth->stepUp();
        seen << QString::number(dialog->edWidth->value());
        dialog->edWidth->setValue(300);
        dialog->EdHeight->setValue(120);
        dialog->OKBtn->click();
    });
    WhenFormRuns<TCaptureSpecificRectForm>([&](TCaptureSpecificRectForm *form) {
        hintAtFrame = TfrmPosition::openWindow() ? TfrmPosition::openWindow()->Label1->text() : QString();
        DragTo(form, {20, 30});
        Release(form, {20, 30});
    });
    std::unique_ptr<QImage> picture = capture.CaptureSpecificSizeSelection();
    // In order: title, the two labels, width 100, height 100, step 100, then the checked item
    // "100". After choosing 10 come the checked item "10", both steps at 10, and the stepped width
    // of 110.
    EXPECT_EQ(seen, (QStringList{"Selection Dimensions", "Width:", "Height:", "100", "100", "100", "100", "10", "10",
                                 "10", "110"}));
    EXPECT_TRUE(hintAtFrame.endsWith(QStringLiteral("press the ENTER Key to capture an image of the the selection.")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, DesktopPart(desktop, QRect(20, 30, 300, 120)));
    // After a dimension-dialog capture, the ObjectR getters hold the chosen frame, whereas the
    // fixed-size and region captures in the other tests leave ObjectRWidth at 0.
    EXPECT_EQ(capture.ObjectRWidth(), 300);
    EXPECT_EQ(capture.ObjectRHeight(), 120);
    EXPECT_EQ(capture.ObjectRLeft(), 20);

    // Cancelled: nothing, and the main window comes back even when the capture did not hide it.
    QWidget mainWindow;
    capture.setMainWindow(&mainWindow);
    // Minimize is off, so the capture never hides the window; the check below shows it is shown
    // again on cancel anyway.
    capture.setMinimize(false);
    bool after = false;
    capture.OnAfterCapture = [&](QObject *) { after = true; };
    WhenDialogRuns([](TSelectionDimensionForm *dialog) { dialog->CancelBtn->click(); });
    EXPECT_EQ(capture.CaptureSpecificSizeSelection(), nullptr);
    EXPECT_TRUE(mainWindow.isVisible());
    // Cancelling runs no OnAfterCapture and adds nothing to CaptureCount.
    EXPECT_FALSE(after);
    EXPECT_EQ(capture.CaptureCount, 1);
    // A cancelled dialog leaves no capture form running.
    EXPECT_EQ(FrozenMonitorForm::runningForm(), nullptr);
}

TEST_F(FrameCapture, AFreehandOutlineOnThePrimaryMonitor)
{
    useTwoMonitors();
    capture.setMonitorNum(1);
    QStringList readouts;
    WhenFormRuns<TCaptureFreehandForm>([&](TCaptureFreehandForm *form) {
        // Moves before a press leave no trail.
        SendMouse(form, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
        // A move with no button pressed before the outline has started adds no point.
        EXPECT_TRUE(form->points().empty());
        // Any button starts it; moves with no button held go on; only the left button ends it.
        Press(form, {100, 50}, Qt::RightButton);
        readouts << form->sizeReadout()->text();
        // Each move with no button held adds a point, and the read-out follows the outline's
        // extent so far.
        for (QPoint p : {QPoint(100, 50), QPoint(300, 50), QPoint(300, 90), QPoint(100, 90), QPoint(100, 50)}) {
            SendMouse(form, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
            readouts << form->sizeReadout()->text();
        }
        Release(form, {100, 50}, Qt::RightButton);
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Left})
            Key(form, key);
        EXPECT_EQ(form->modalResult(), TCaptureFreehandForm::mrNone);
        // The trail shows on the form.
        const QImage shown = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The trail is drawn as the inverted colour of the picture beneath it, with alpha forced
        // to opaque.
        EXPECT_EQ(shown.pixel(200, 50), ~PatternPixel(200, 50) | 0xff000000u);
        // The outline spans x 100 to 300 and y 50 to 90, which gives the 200 x 40 picture at (100,
        // 50).
        Release(form, {100, 50});
    });
    std::unique_ptr<QImage> picture = capture.CapturePolygon();
    EXPECT_EQ(readouts, (QStringList{"100 x 50 pixels", "0 x 0 pixels", "0 x 200 pixels", "40 x 200 pixels",
                                     "40 x 200 pixels", "40 x 200 pixels"}));
    ASSERT_TRUE(picture);
    // The frozen picture, without the trail.
    EXPECT_EQ(*picture, DesktopPart(desktop, QRect(100, 50, 200, 40)));

    // A click without a move: an empty picture that counts.
    WhenFormRuns<TCaptureFreehandForm>([](TCaptureFreehandForm *form) {
        // A left click with no move in between ends the outline at once.
        Press(form, {10, 10});
        Release(form, {10, 10});
    });
    picture = capture.CapturePolygon();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isNull());
    // One outline and one click.
    EXPECT_EQ(capture.CaptureCount, 2);
}

TEST_F(FrameCapture, RegionsAreTakenAtOnceAndCutToTheScreen)
{
    useTwoMonitors();
    capture.setMonitorNum(1);
    // Taken with no form. Coordinates are relative to monitor 1, so (10, 20) is screen (650, 20).
    std::unique_ptr<QImage> picture = capture.CaptureSpecificRegion(10, 20, 100, 50);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, DesktopPart(desktop, QRect(650, 20, 100, 50)));
    EXPECT_EQ(capture.frameWidth(), 100);
    EXPECT_EQ(capture.ObjectRWidth(), 0) << "left as it was";

    // In screen coordinates; the foreground window (100, 80) within the picture.
    picture = capture.CaptureSpecificRegionPure(650, 20, 100, 50);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, DesktopPart(desktop, QRect(650, 20, 100, 50)));
    // The Object getters then report this region as given, in screen coordinates.
    picture = capture.CaptureSpecificRegionPure(50, 40, 300, 200);
    EXPECT_EQ(picture->size(), QSize(300, 200));
    EXPECT_EQ(capture.ObjectLeft(), 50);
    EXPECT_EQ(capture.ObjectTop(), 40);
    EXPECT_EQ(capture.ObjectWidth(), 300);
    EXPECT_EQ(capture.ObjectRLeft(), 50);
    EXPECT_EQ(capture.ObjectRHeight(), 200);

    // Beyond the screen: cut to it.
    picture = capture.CaptureSpecificRegion(350, 400, 100, 100);
    ASSERT_TRUE(picture);
    // (350, 400) on monitor 1 is screen (990, 400); the screen ends at 1040 x 480, which leaves 50
    // x 80.
    EXPECT_EQ(*picture, DesktopPart(desktop, QRect(990, 400, 50, 80)));
    EXPECT_EQ(capture.frameWidth(), 50);
    // The part left of x 0 is dropped: (-30, 470, 100, 100) becomes (0, 470, 70, 10).
    picture = capture.CaptureSpecificRegionPure(-30, 470, 100, 100);
    EXPECT_EQ(*picture, DesktopPart(desktop, QRect(0, 470, 70, 10)));
    EXPECT_EQ(capture.ObjectRLeft(), 0);

    // No size: an empty picture that still counts.
    const int count = capture.CaptureCount;
    // Pointers to members, so both region captures go through the same zero-width check.
    for (auto region : {&TKioScreenCapture::CaptureSpecificRegion, &TKioScreenCapture::CaptureSpecificRegionPure}) {
        picture = (capture.*region)(0, 0, 0, 10);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->isNull());
    }
    EXPECT_EQ(capture.CaptureCount, count + 2);
    // Region captures take the picture at once and never grab input.
    EXPECT_EQ(desktop.inputGrabs, 0);
}
