#include "FakeCaptureScreen.h"

#include "capture/forms/CaptureTheRect.h"
#include "capture/forms/promptdialog.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <stdexcept>

namespace {

// The part of the desktop at `rect`, as the capture must return it.
QImage DesktopPart(const FakeDesktop &desktop, const QRect &rect)
{
    return desktop.picture.copy(rect).convertToFormat(QImage::Format_RGB888);
}

class CaptureRectForm : public ::testing::Test
{
protected:
    FakeDesktop desktop;
    FakeCaptureScreen screen{desktop};
};

} // namespace

TEST_F(CaptureRectForm, FreezesTheChosenMonitorOnce)
{
    desktop.monitors = {QRect(0, 0, 640, 480), QRect(640, 0, 400, 300)};
    desktop.picture = PatternDesktop({1040, 480});
    desktop.pointer = {700, 100};
    TCaptureRectForm form(screen, -1);
    EXPECT_EQ(form.M, 1);
    EXPECT_EQ(form.monitorRect(), QRect(640, 0, 400, 300));
    EXPECT_EQ(desktop.grabs, 1);
    ASSERT_EQ(form.fBmp().size(), QSize(400, 300));
    EXPECT_EQ(form.fBmp().pixel(0, 0), PatternPixel(640, 0));
    EXPECT_EQ(form.fBmp().pixel(399, 299), PatternPixel(1039, 299));
    EXPECT_TRUE(form.RectBitmap.isNull());
    EXPECT_EQ(form.Timer1->interval(), 100);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(TCaptureRectForm::runningForm(), &form);
}

TEST_F(CaptureRectForm, AScreenThatCannotBeReadIsAnError)
{
    desktop.failGrab = true;
    EXPECT_THROW(TCaptureRectForm(screen, -1), std::runtime_error);
    EXPECT_EQ(TCaptureRectForm::runningForm(), nullptr);
}

TEST_F(CaptureRectForm, DragUpAndLeftCutsTheNormalisedRectangleFromTheFrozenPicture)
{
    TCaptureRectForm form(screen, -1);
    // The screen changes after the freeze; the capture keeps what was frozen.
    const QImage frozen = desktop.picture;
    desktop.picture.fill(Qt::red);

    Press(&form, {300, 200});
    EXPECT_EQ(form.sizeReadout()->text(), QStringLiteral("300 x 200 pixels"));
    DragTo(&form, {310, 205});
    EXPECT_EQ(form.sizeReadout()->text(), QStringLiteral("10 x 5 pixels"));
    DragTo(&form, {100, 50});
    EXPECT_EQ(form.sizeReadout()->text(), QStringLiteral("200 x 150 pixels"));
    // Below the lower right corner of the rectangle.
    EXPECT_EQ(form.sizeReadout()->pos().x(), 300);
    EXPECT_GT(form.sizeReadout()->pos().y(), 200);
    Release(&form, {100, 50});

    EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrOk);
    EXPECT_EQ(form.fRect(), (SelectionRect{100, 50, 300, 200}));
    ASSERT_EQ(form.RectBitmap.size(), QSize(200, 150));
    EXPECT_EQ(form.RectBitmap.format(), QImage::Format_RGB888);
    EXPECT_EQ(form.RectBitmap, frozen.copy(100, 50, 200, 150).convertToFormat(QImage::Format_RGB888));
}

TEST_F(CaptureRectForm, SmallAndEmptyRectangles)
{
    const struct
    {
        QPoint from, to;
        QSize size; // an invalid size: no picture at all
    } cases[] = {
        {{20, 30}, {21, 31}, {1, 1}},
        {{20, 30}, {20, 31}, {}},   // no width
        {{20, 30}, {90, 30}, {}},   // no height
        {{20, 30}, {20, 30}, {}},   // a click
    };
    for (const auto &c : cases) {
        TCaptureRectForm form(screen, -1);
        Press(&form, c.from);
        DragTo(&form, c.to);
        Release(&form, c.to);
        EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrOk) << c.to.x() << "," << c.to.y();
        if (c.size.isValid()) {
            ASSERT_EQ(form.RectBitmap.size(), c.size);
            EXPECT_EQ(form.RectBitmap, DesktopPart(desktop, QRect(c.from, c.size)));
        } else {
            EXPECT_TRUE(form.RectBitmap.isNull());
        }
    }
}

TEST_F(CaptureRectForm, ADragOffTheMonitorIsCutToIt)
{
    TCaptureRectForm form(screen, -1);
    Press(&form, {600, 440});
    DragTo(&form, {700, 520});
    Release(&form, {700, 520});
    EXPECT_EQ(form.fRect(), (SelectionRect{600, 440, 640, 480}));
    EXPECT_EQ(form.RectBitmap, DesktopPart(desktop, QRect(600, 440, 40, 40)));
}

TEST_F(CaptureRectForm, ButtonsOtherThanTheLeftStartAnewButNeverEnd)
{
    TCaptureRectForm form(screen, -1);
    Press(&form, {10, 10});
    DragTo(&form, {50, 50});
    Press(&form, {100, 100}, Qt::RightButton);
    EXPECT_EQ(form.fRect(), (SelectionRect{100, 100, 100, 100}));
    Release(&form, {100, 100}, Qt::RightButton);
    EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrNone);
    // A move without the left button does nothing.
    SendMouse(&form, QEvent::MouseMove, {140, 130}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(form.selection().X2, 100);
    Press(&form, {5, 6});
    DragTo(&form, {15, 26});
    Release(&form, {15, 26});
    EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrOk);
    EXPECT_EQ(form.fRect(), (SelectionRect{5, 6, 15, 26}));
}

TEST_F(CaptureRectForm, Keys)
{
    {
        // Enter in the middle of a drag up and left: the same rectangle that a release would give.
        TCaptureRectForm form(screen, -1);
        Press(&form, {300, 200});
        DragTo(&form, {100, 50});
        Key(&form, Qt::Key_Return);
        EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrOk);
        EXPECT_EQ(form.fRect(), (SelectionRect{100, 50, 300, 200}));
        EXPECT_EQ(form.RectBitmap.convertToFormat(QImage::Format_RGB888), DesktopPart(desktop, {100, 50, 200, 150}));
    }
    {
        // Arrows move the whole rectangle and the pointer by one pixel each.
        TCaptureRectForm form(screen, -1);
        Press(&form, {40, 40});
        DragTo(&form, {140, 90});
        for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Up})
            Key(&form, key);
        EXPECT_EQ(desktop.pointerMoves,
                  (QList<QPoint>{{1, 0}, {1, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, -1}}));
        // The pointer's move that the server reports after the keys: the read-out keeps the size
        // that the release will capture, below the band's lower right corner.
        DragTo(&form, {142, 89});
        EXPECT_EQ(form.sizeReadout()->text(), QStringLiteral("100 x 50 pixels"));
        EXPECT_EQ(form.sizeReadout()->pos().x(), 142);
        Release(&form, {142, 89});
        EXPECT_EQ(form.fRect(), (SelectionRect{42, 39, 142, 89}));
        EXPECT_EQ(form.RectBitmap, DesktopPart(desktop, {42, 39, 100, 50}));
    }
    {
        // Esc and other keys do nothing; Alt+F4 closes without a capture.
        TCaptureRectForm form(screen, -1);
        Press(&form, {40, 40});
        DragTo(&form, {140, 90});
        for (int key : {Qt::Key_Escape, Qt::Key_Space, Qt::Key_A, Qt::Key_F8, Qt::Key_F4})
            Key(&form, key);
        EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrNone);
        EXPECT_EQ(form.selection().X2, 140);
        Key(&form, Qt::Key_F4, Qt::AltModifier);
        EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrNone);
        EXPECT_TRUE(form.RectBitmap.isNull());
        // Nothing after the end changes the result.
        Release(&form, {140, 90});
        EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrNone);
    }
}

TEST_F(CaptureRectForm, F8ClosesTheHintWindowOnce)
{
    TCaptureRectForm form(screen, -1);
    Key(&form, Qt::Key_F8); // none open: nothing
    auto *hint = new TfrmPosition(&form);
    QPointer<TfrmPosition> watch(hint);
    EXPECT_EQ(TfrmPosition::openWindow(), hint);
    Key(&form, Qt::Key_F8);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(TfrmPosition::openWindow(), nullptr);
    Key(&form, Qt::Key_F8);
    EXPECT_EQ(form.modalResult(), TCaptureRectForm::mrNone);
}

TEST_F(CaptureRectForm, ShowsTheFrozenPictureWithTheMarchingBand)
{
    TCaptureRectForm form(screen, -1);
    Press(&form, {100, 100});
    DragTo(&form, {300, 200});
    const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(640, 480));
    // Away from the band: the frozen picture as it was.
    EXPECT_EQ(shown.pixel(5, 5), PatternPixel(5, 5));
    EXPECT_EQ(shown.pixel(200, 150), PatternPixel(200, 150));
    EXPECT_EQ(shown.pixel(639, 479), PatternPixel(639, 479));
    // The top edge from the anchor: five white, three black, and again.
    QString top;
    for (int x = 100; x < 116; ++x)
        top += shown.pixel(x, 100) == qRgb(255, 255, 255) ? QLatin1Char('.')
            : shown.pixel(x, 100) == qRgb(0, 0, 0)         ? QLatin1Char('#')
                                                            : QLatin1Char('?');
    EXPECT_EQ(top, QStringLiteral(".....###.....###"));
    // One tick later the dashes have marched two pixels on.
    form.Timer1Timer();
    const QImage ticked = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(ticked.pixel(100, 100), qRgb(0, 0, 0));
    EXPECT_EQ(ticked.pixel(101, 100), qRgb(0, 0, 0));
    EXPECT_EQ(ticked.pixel(102, 100), qRgb(255, 255, 255));
    // Inside the rectangle nothing is drawn over the picture.
    EXPECT_EQ(ticked.pixel(102, 101), PatternPixel(102, 101));
    EXPECT_EQ(ticked.pixel(101, 102), PatternPixel(101, 102));
}

TEST_F(CaptureRectForm, ScreenToBitmapOnASecondMonitor)
{
    desktop.monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    desktop.picture = PatternDesktop({3200, 1080});
    TCaptureRectForm form(screen, 1);
    Press(&form, {10, 10});
    DragTo(&form, {110, 60});
    Release(&form, {110, 60});
    EXPECT_EQ(form.ScreenToBitmapX(1930), 0);
    EXPECT_EQ(form.ScreenToBitmapY(10), 0);
    EXPECT_EQ(form.RectBitmap, DesktopPart(desktop, {1930, 10, 100, 50}));
}
