/*
 * Tests the pointer helpers for captures. PointerFitsForDrawing decides whether a position lies
 * far enough inside a picture to draw there. DrawPointer paints a pointer image so that its hot
 * spot falls on the given point, skipping transparent pixels and anything off the picture.
 */
#include "capture/screens/PointerDrawing.h"

#include <gtest/gtest.h>

TEST(PointerDrawing, OnlyWhereThePointerFitsWellInside)
{
    const QSize picture(200, 100);
    const struct
    {
        QPoint p;
        bool fits;
    } cases[] = {
        {{5, 5}, true},    {{1, 1}, true},    {{183, 83}, true}, {{0, 50}, false}, {{50, 0}, false},
        {{184, 50}, false}, {{50, 84}, false}, {{-3, 50}, false}, {{250, 50}, false},
    };
    // For a 200×100 picture the cases accept x from 1 to 183 and y from 1 to 83, and reject 0,
    // 184, 84 and points outside the picture.
    for (const auto &c : cases)
        EXPECT_EQ(PointerFitsForDrawing(c.p, picture), c.fits) << c.p.x() << "," << c.p.y();
}

TEST(PointerDrawing, TheHotSpotLandsOnThePointAndTheRestIsCut)
{
    QImage pointerImage(3, 3, QImage::Format_ARGB32_Premultiplied);
    pointerImage.fill(Qt::transparent);
    pointerImage.setPixel(2, 1, qRgb(255, 0, 0)); // the tip, the hot spot
    pointerImage.setPixel(0, 1, qRgb(0, 0, 255));
    const CaptureScreen::PointerPicture pointer{pointerImage, QPoint(2, 1), QPoint()};

    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // With hot spot (2,1) placed at (4,6), the image origin lands at (2,5). The red tip then falls
    // on (4,6) and the blue pixel (0,1) on (2,6).
    DrawPointer(picture, pointer, QPoint(4, 6));
    EXPECT_EQ(picture.pixel(4, 6), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(2, 6), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(3, 6), qRgb(255, 255, 255)) << "transparent parts leave the picture";

    // Half off the picture: what lies on it is drawn.
    picture.fill(Qt::white);
    // The origin falls at (-2,-1), so only the tip and the pixels to its right and below reach the
    // picture.
    DrawPointer(picture, pointer, QPoint(0, 0));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0));

    // Nothing to draw: the picture stays.
    picture.fill(Qt::white);
    // A default PointerPicture draws nothing.
    DrawPointer(picture, CaptureScreen::PointerPicture{}, QPoint(4, 6));
    EXPECT_EQ(picture.pixel(4, 6), qRgb(255, 255, 255));
}
