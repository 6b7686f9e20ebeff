#include "capture/screens/MonitorChoice.h"
#include "capture/PixelFormatFix.h"
#include "capture/forms/SelectionGeometry.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(SelectionGeometry, OrderedRectAndEmptiness)
{
    EXPECT_EQ(OrderedRect(300, 200, 100, 50), (SelectionRect{100, 50, 300, 200}));
    EXPECT_EQ(OrderedRect(100, 200, 300, 50), (SelectionRect{100, 50, 300, 200}));
    EXPECT_EQ(OrderedRect(7, 8, 8, 9).toQRect(), QRect(7, 8, 1, 1)); // one pixel, not two
    EXPECT_TRUE(OrderedRect(5, 5, 5, 90).isEmpty());
    EXPECT_TRUE(OrderedRect(5, 5, 90, 5).isEmpty());
    EXPECT_TRUE(OrderedRect(5, 5, 90, 5).toQRect().isNull());
}

TEST(SelectionGeometry, SizeReadout)
{
    EXPECT_EQ(SizeHintText(300, 200), QStringLiteral("300 x 200 pixels"));
    EXPECT_EQ(SizeHintText(0, 5), QStringLiteral("0 x 5 pixels"));

    const QSize form(1920, 1080);
    const QSize text(90, 13);
    // Right and down, and up and left: both stand below the lower right corner.
    EXPECT_EQ(SizeHintPosition({300, 200, 310, 205}, {310, 205}, form, text), QPoint(310, 205 + 13 + 2));
    EXPECT_EQ(SizeHintPosition({300, 200, 100, 50}, {100, 50}, form, text), QPoint(300, 200 + 13 + 2));
    // Too near the right edge, or the bottom edge: hidden.
    EXPECT_FALSE(SizeHintPosition({0, 0, 1823, 100}, {1823, 100}, form, text).has_value());
    EXPECT_TRUE(SizeHintPosition({0, 0, 1822, 100}, {1822, 100}, form, text).has_value());
    EXPECT_FALSE(SizeHintPosition({0, 0, 100, 1055}, {100, 1055}, form, text).has_value());
    EXPECT_TRUE(SizeHintPosition({0, 0, 100, 1054}, {100, 1054}, form, text).has_value());
}

TEST(MonitorChoice, NumberOrTheMonitorNearestThePointer)
{
    const QList<QRect> monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct
    {
        int monitorNum;
        QPoint pointer;
        int expected;
    } cases[] = {
        {1, {10, 10}, 1},       // a valid number wins wherever the pointer is
        {0, {2000, 10}, 0},
        {-1, {2000, 10}, 1},    // otherwise the monitor under the pointer
        {2, {10, 10}, 0},       // a number past the last monitor
        {-5, {1919, 500}, 0},
        {-1, {3500, 1050}, 1},  // off every monitor: the nearest one
        {-1, {1000, 1500}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChooseMonitor(monitors, c.monitorNum, c.pointer), c.expected)
            << c.monitorNum << " at " << c.pointer.x() << "," << c.pointer.y();
    EXPECT_EQ(ChooseMonitor({}, 0, {0, 0}), -1);
}

TEST(PixelFormatFix, PicturesBecome24Bits)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgb(10, 20, 30));
    FixPixelFormat(picture);
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.pixel(3, 2), qRgb(10, 20, 30));

    QImage empty;
    FixPixelFormat(empty);
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(CaptureRasterOp(), 0x40CC0020);
}
