#include "FakeCaptureScreen.h"

#include "capture/forms/FreehandOutline.h"

#include <gtest/gtest.h>

namespace {

const QImage Frozen = PatternDesktop({400, 300});

} // namespace

TEST(FreehandOutline, TheBoxLeavesOutItsRightAndBottomEdgesAndTheLastPoint)
{
    // Round a rectangle and back to the start: the whole box is inside.
    const std::vector<QPoint> rectangle{{100, 50}, {300, 50}, {300, 90}, {100, 90}, {100, 50}};
    QImage picture = CutFreehand(Frozen, rectangle);
    ASSERT_EQ(picture.size(), QSize(200, 40));
    EXPECT_EQ(picture, Frozen.copy(100, 50, 200, 40));

    // Without going back the last point is left out: a triangle, white beyond its long side.
    const std::vector<QPoint> open{{100, 50}, {300, 50}, {300, 90}, {100, 90}};
    picture = CutFreehand(Frozen, open);
    ASSERT_EQ(picture.size(), QSize(200, 40));
    EXPECT_EQ(picture.pixel(190, 5), PatternPixel(290, 55));
    EXPECT_EQ(picture.pixel(10, 35), qRgb(255, 255, 255));
}

TEST(FreehandOutline, EveryLoopOfACrossingOutlineIsInside)
{
    // A five-pointed star drawn in one stroke: its middle is wound around twice and belongs to it.
    const std::vector<QPoint> star{{200, 20}, {260, 200}, {110, 90}, {290, 90}, {140, 200}, {200, 20}};
    const QImage picture = CutFreehand(Frozen, star);
    const QPoint corner(110, 20);
    ASSERT_EQ(picture.size(), QSize(180, 180));
    EXPECT_EQ(picture.pixel(QPoint(200, 120) - corner), PatternPixel(200, 120)) << "the middle";
    EXPECT_EQ(picture.pixel(QPoint(200, 50) - corner), PatternPixel(200, 50)) << "a point of the star";
    EXPECT_EQ(picture.pixel(QPoint(120, 30) - corner), qRgb(255, 255, 255)) << "outside";
    EXPECT_EQ(picture.pixel(QPoint(200, 190) - corner), qRgb(255, 255, 255)) << "between two points";
}

TEST(FreehandOutline, OutlinesOfTooFewPointsEncloseNothing)
{
    const struct
    {
        std::vector<QPoint> points;
        QSize size; // invalid: no picture
    } cases[] = {
        {{}, {}},
        {{{10, 10}}, {}},
        {{{10, 10}, {50, 30}}, {40, 20}},
        {{{10, 10}, {50, 30}, {10, 40}}, {40, 30}},
        {{{10, 10}, {50, 10}, {90, 10}, {10, 10}}, {}}, // along one line: no height
    };
    for (const auto &c : cases) {
        const QImage picture = CutFreehand(Frozen, c.points);
        if (!c.size.isValid()) {
            EXPECT_TRUE(picture.isNull()) << c.points.size();
            continue;
        }
        ASSERT_EQ(picture.size(), c.size) << c.points.size();
        QImage white(c.size, QImage::Format_RGB32);
        white.fill(Qt::white);
        EXPECT_EQ(picture, white) << c.points.size();
    }
}

TEST(FreehandOutline, TheTrailInvertsEachPixelOnceAndStopsShortOfItsEnd)
{
    QImage image(8, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect touched = InvertLine(image, {1, 1}, {4, 1});
    InvertLine(image, {4, 1}, {6, 1});
    QString row;
    for (int x = 0; x < 8; ++x)
        row += image.pixel(x, 1) == qRgb(0, 0, 0) ? QLatin1Char('#') : QLatin1Char('.');
    EXPECT_EQ(row, QStringLiteral(".#####.."));
    EXPECT_EQ(touched, QRect(QPoint(1, 1), QPoint(4, 1)));

    // A steep line off the picture's edge: what lies on it, and no more.
    image.fill(Qt::white);
    InvertLine(image, {2, -5}, {2, 10});
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(image.pixel(2, y), qRgb(0, 0, 0)) << y;
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}
