// The image operations behind the picture tools: the local threshold to the pixel, straightening rendered
// pages, and the smaller operations (crop, fill, magic wand, eraser segment, stitch, packing for undo).

#include "RenderedPages.h"

#include "editing/imageops/Compact.h"
#include "editing/imageops/Edit.h"
#include "editing/imageops/Stitch.h"
#include "editing/imageops/Straighten.h"
#include "editing/imageops/Threshold.h"
#include "platform/SkewFinder.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ImageOps;

namespace {

constexpr QRgb Black = 0xff000000u;
constexpr QRgb White = 0xffffffffu;

// The threshold as its contract states it, from a plain table of sums over whole rectangles.
QImage referenceBlankOut(const QImage &image, int r, int offset)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<long long> sums(size_t(w + 1) * (h + 1), 0);
    const auto at = [&](int x, int y) -> long long & { return sums[size_t(y) * (w + 1) + x]; };
    const auto gray = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p)) >> 8;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(x + 1, y + 1) = gray(x, y) + at(x, y + 1) + at(x + 1, y) - at(x, y);
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
            const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
            const long long n = (long long)(x1 - x0) * (y1 - y0);
            const long long sum = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
            result.setPixel(x, y, gray(x, y) * n <= sum - offset * n ? Black : White);
        }
    }
    return result;
}

QImage noise(const QSize &size, quint32 seed)
{
    QRandomGenerator random{seed};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    return image;
}

int countOf(const QImage &image, QRgb colour, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

} // namespace

TEST(Threshold, MatchesItsFormulaToThePixel)
{
    // Windows smaller and larger than the picture, thread counts that cut it into uneven bands.
    const QImage images[] = {noise({37, 23}, 1), noise({150, 140}, 2), RenderedPages::textPage({300, 200}, 0, 3)};
    for (const QImage &image : images) {
        for (int r : {1, 20, 100}) {
            for (int offset : {1, 20, 100}) {
                const QImage expected = referenceBlankOut(image, r, offset);
                for (int threads : {1, 3}) {
                    EXPECT_EQ(blankOut(image, r, offset, threads), expected)
                        << image.width() << "x" << image.height() << " r=" << r << " offset=" << offset
                        << " threads=" << threads;
                    // The 1-bit ink holds the same black and white, to the last pixel of a row.
                    EXPECT_EQ(inkMask(image, r, offset, threads).convertToFormat(QImage::Format_RGB32), expected)
                        << image.width() << "x" << image.height() << " r=" << r << " offset=" << offset
                        << " threads=" << threads;
                }
            }
        }
    }
}

TEST(Threshold, HandWorkedRowAndClampedSettings)
{
    // One row 10 60 10 110 and r = 1: windows {10,60} {10,60,10} {60,10,110} {10,110}, means 35, 26.7,
    // 60, 60. With offset 20, a pixel is black when it lies at least 20 below its mean: the first and the
    // third.
    QImage row(4, 1, QImage::Format_RGB32);
    const int values[] = {10, 60, 10, 110};
    for (int x = 0; x < 4; ++x)
        row.setPixel(x, 0, qRgb(values[x], values[x], values[x]));
    QImage result = blankOut(row, 1, 20);
    EXPECT_EQ(result.pixel(0, 0), Black);
    EXPECT_EQ(result.pixel(1, 0), White);
    EXPECT_EQ(result.pixel(2, 0), Black);
    EXPECT_EQ(result.pixel(3, 0), White);

    // Settings outside 1..100 are clamped, not trusted.
    const QImage image = noise({40, 30}, 7);
    EXPECT_EQ(blankOut(image, 0, -3), blankOut(image, 1, 1));
    EXPECT_EQ(blankOut(image, 500, 500), blankOut(image, 100, 100));
    EXPECT_TRUE(blankOut(QImage(), 20, 20).isNull());
}

TEST(Threshold, KeepsThinLinesOnUnevenLightAndFlatAreasWhite)
{
    // A two-pixel dark line across a gradient from white to dark gray, which a global threshold loses.
    QImage image(200, 60, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x) {
        const int background = 255 - x / 2;
        for (int y = 0; y < 60; ++y)
            image.setPixel(x, y, (y == 30 || y == 31) ? qRgb(background - 60, background - 60, background - 60)
                                                      : qRgb(background, background, background));
    }
    const QImage result = blankOut(image, 20, 20);
    EXPECT_EQ(countOf(result, Black, QRect(0, 30, 200, 2)), 400);
    EXPECT_EQ(countOf(result, Black, QRect(0, 0, 200, 28)), 0);
    EXPECT_EQ(countOf(result, Black, QRect(0, 34, 200, 26)), 0);

    QImage flat(50, 50, QImage::Format_RGB32);
    flat.fill(qRgb(90, 140, 200));
    EXPECT_EQ(countOf(blankOut(flat, 5, 1), White, flat.rect()), 2500);
}

TEST(Straighten, InscribedSizeOfTurnedRectangles)
{
    struct Case {
        QSizeF size;
        double degrees;
        QSizeF expected;
    } cases[] = {
        {{400, 300}, 0, {400, 300}},
        {{100, 100}, 45, {70.7107, 70.7107}},   // a square turned 45°: the inner square of half the area
        {{2000, 40}, 2, {573.07, 20}},          // a thin strip keeps little of its length
        {{400, 300}, 10, {(400 * std::cos(0.174533) - 300 * std::sin(0.174533)) / std::cos(0.349066),
                          (300 * std::cos(0.174533) - 400 * std::sin(0.174533)) / std::cos(0.349066)}},
        {{300, 400}, -10, {(300 * std::cos(0.174533) - 400 * std::sin(0.174533)) / std::cos(0.349066),
                           (400 * std::cos(0.174533) - 300 * std::sin(0.174533)) / std::cos(0.349066)}},
    };
    for (const Case &c : cases) {
        const QSizeF got = inscribedSize(c.size, c.degrees);
        EXPECT_NEAR(got.width(), c.expected.width(), 0.05) << c.size.width() << "x" << c.size.height() << " " << c.degrees;
        EXPECT_NEAR(got.height(), c.expected.height(), 0.05) << c.size.width() << "x" << c.size.height() << " " << c.degrees;
    }
}

TEST(Straighten, LevelsTiltedPagesWithinATenthOfADegree)
{
    // Flat screenshots and unevenly lit pages, in several sizes.
    int seed = 1;
    for (double tilt : {0.5, -0.5, 2.0, -2.0, 7.0, -7.0, 15.0, -15.0}) {
        for (const QSize size : {QSize(1280, 800), QSize(900, 1100)}) {
            const auto lighting = seed % 2 ? RenderedPages::Lighting::Flat : RenderedPages::Lighting::Uneven;
            const QImage page = RenderedPages::textPage(size, tilt, seed++, lighting);
            const Straightened result = straighten(page, 0);
            ASSERT_TRUE(result.turned) << "tilt " << tilt << " confidence " << result.confidence;
            EXPECT_NEAR(result.angle, -tilt, 0.1) << "tilt " << tilt << " size " << size.width();
            // What is left is level, and no blank corner was brought in.
            const SkewFinder::Estimate left = SkewFinder::find(blankOut(result.image, 20, 20));
            EXPECT_LT(std::abs(left.angle), 0.1) << "tilt " << tilt;
            const QSizeF inside = inscribedSize(page.size(), tilt);
            EXPECT_NEAR(result.image.width(), inside.width() - 2, 2.0);
            EXPECT_NEAR(result.image.height(), inside.height() - 2, 2.0);
        }
    }
}

TEST(Straighten, LinesCountedFromInkBitsAsFromAnEightBitMask)
{
    // The ink comes as 1-bit words; counting from the bits must find the lines the 8-bit mask shows, on
    // widths that end inside a word, turned both ways and steeply enough to cross rows within a word.
    const QImage pictures[] = {
        RenderedPages::textPage({1280, 800}, 2.0, 6),
        RenderedPages::textPage({901, 1100}, -7.0, 7, RenderedPages::Lighting::Uneven),
        RenderedPages::textPage({333, 250}, 15.0, 8),
        RenderedPages::diagram({1001, 700}, 3),
        RenderedPages::photo({640, 479}, 4),
    };
    int index = 0;
    for (const QImage &picture : pictures) {
        const QImage bits = inkMask(picture, 20, 20);
        const QImage bytes = bits.convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(bits.format(), QImage::Format_Mono);
        for (double degrees : {0.0, 2.0, -2.0, 7.0, -15.0, 30.0}) {
            for (int threads : {1, 3})
                EXPECT_EQ(textLineCount(bits, degrees, threads), textLineCount(bytes, degrees, threads))
                    << "picture " << index << " degrees " << degrees << " threads " << threads;
        }
        const SkewFinder::Estimate fromBits = SkewFinder::find(bits);
        const SkewFinder::Estimate fromBytes = SkewFinder::find(bytes);
        EXPECT_EQ(fromBits.angle, fromBytes.angle) << "picture " << index;
        EXPECT_EQ(fromBits.confidence, fromBytes.confidence) << "picture " << index;
        ++index;
    }
}

TEST(Straighten, LeavesLevelPagesPhotosAndDiagramsExactlyAsTheyAre)
{
    const QImage pictures[] = {
        RenderedPages::textPage({1280, 800}, 0.0, 4),
        RenderedPages::textPage({1000, 700}, 0.02, 5, RenderedPages::Lighting::Uneven),
        RenderedPages::photo({1280, 800}, 1),
        RenderedPages::photo({800, 600}, 2),
        RenderedPages::diagram({1280, 800}, 1),
        RenderedPages::diagram({700, 900}, 2),
        // A strip of a drawing whose crossing outlines fill rows like lines of text, found leaning 5.8°
        // with confidence 2.6.
        RenderedPages::diagram({500, 160}, 8),
        QImage(20, 20, QImage::Format_RGB32),
    };
    int index = 0;
    for (const QImage &picture : pictures) {
        const Straightened result = straighten(picture);
        EXPECT_FALSE(result.turned) << "picture " << index << " angle " << result.angle << " confidence "
                                    << result.confidence;
        EXPECT_EQ(result.image.constBits(), picture.constBits()) << "picture " << index;
        ++index;
    }
}

namespace {

// A question of one or two lines cut out of a page, leaning `tilt` degrees clockwise, with the ground
// around it that a learner's capture takes (`tight`: the capture as wide as the leaning line's ends).
QImage questionLines(int lines, double tilt, int pixelSize, bool tight = false)
{
    static const QStringList texts = {QStringLiteral("下列关于细胞结构和功能的叙述，正确的是（　　）"),
                                      QStringLiteral("A. 线粒体是有氧呼吸的主要场所　B. 核糖体中含有DNA")};
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    const int pitch = pixelSize * 16 / 10;
    const QFontMetrics metrics(font);
    const int textWidth = std::max(metrics.horizontalAdvance(texts[0]), lines > 1 ? metrics.horizontalAdvance(texts[1]) : 0);
    const int width = textWidth + (tight ? 4 : 2 * pixelSize);
    const int rise = int(std::ceil(width * std::abs(std::sin(tilt * M_PI / 180.0))));
    QImage page(width, tight ? rise + lines * pixelSize + 2 : 2 * pixelSize + lines * pitch + rise, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(page.width() / 2.0, page.height() / 2.0);
    painter.rotate(tilt);
    painter.translate(-page.width() / 2.0, -page.height() / 2.0);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int top = (page.height() - lines * pitch) / 2;
    for (int i = 0; i < lines; ++i)
        painter.drawText((page.width() - textWidth) / 2, top + i * pitch + pixelSize, texts[i]);
    return page;
}

} // namespace

TEST(Straighten, LevelsQuestionsOfOneOrTwoLines)
{
    for (const int lines : {1, 2}) {
        for (const double tilt : {2.0, -2.0, 4.0, -4.0}) {
            for (const int pixelSize : {14, 20}) {
                const QImage question = questionLines(lines, tilt, pixelSize);
                const Straightened result = straighten(question);
                ASSERT_TRUE(result.turned) << lines << " lines, tilt " << tilt << ", " << pixelSize << " px, confidence "
                                           << result.confidence;
                EXPECT_NEAR(result.angle, -tilt, 0.25) << lines << " lines, tilt " << tilt << ", " << pixelSize << " px";
                EXPECT_EQ(textLineCount(blankOut(result.image, 20, 20), 0.0), lines) << lines << " lines, tilt " << tilt;
            }
        }
    }
    // A line cut out as tight as it leans: the crop of the turned picture would take the ends of the
    // line, so it is left as it is.
    const QImage tight = questionLines(1, 4.0, 16, true);
    const Straightened result = straighten(tight);
    EXPECT_NEAR(result.angle, -4.0, 0.25);
    EXPECT_FALSE(result.turned);
    EXPECT_EQ(result.image.constBits(), tight.constBits());
}

TEST(EditOps, CropFillWandEraseAndStitch)
{
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::black);

    // Crop is cut to the picture; an area beside it gives nothing.
    EXPECT_EQ(crop(image, QRect(90, 70, 30, 30)).size(), QSize(10, 10));
    EXPECT_TRUE(crop(image, QRect(200, 0, 10, 10)).isNull());

    // Fill turns exactly the pixels of the area white: a triangle, no grey edge.
    QPainterPath triangle;
    triangle.addPolygon(QPolygonF({QPointF(10, 10), QPointF(60, 10), QPointF(10, 60)}));
    triangle.closeSubpath();
    const QImage filled = fillWhite(image, triangle);
    EXPECT_EQ(filled.pixel(15, 15), White);
    EXPECT_EQ(filled.pixel(55, 55), Black);
    EXPECT_EQ(countOf(filled, White, filled.rect()) + countOf(filled, Black, filled.rect()), 8000);

    // The wand takes the connected area of similar colour only: two black regions split by a white bar.
    QImage regions = image;
    QPainter(&regions).fillRect(QRect(48, 0, 4, 80), QColor(Qt::white));
    regions.setPixel(5, 5, qRgb(10, 10, 10)); // within tolerance
    const QPainterPath wand = similarArea(regions, QPoint(3, 3));
    EXPECT_TRUE(wand.contains(QPointF(5.5, 5.5)));
    EXPECT_TRUE(wand.contains(QPointF(47.5, 79.5)));
    EXPECT_FALSE(wand.contains(QPointF(49.5, 40.5)));
    EXPECT_FALSE(wand.contains(QPointF(70.5, 40.5)));
    EXPECT_TRUE(similarArea(regions, QPoint(-1, 0)).isEmpty());

    // A fast eraser stroke leaves a continuous band of its width, no gap between the two points.
    QImage erased = image;
    const QRect changed = eraseSegment(erased, QPointF(10, 40), QPointF(90, 40), 20);
    for (int x = 10; x <= 90; ++x)
        EXPECT_EQ(countOf(erased, White, QRect(x, 31, 1, 18)), 18) << "x " << x;
    EXPECT_EQ(countOf(erased, White, QRect(0, 0, 100, 25)), 0);
    EXPECT_TRUE(changed.contains(QRect(10, 31, 81, 18)));

    // A stitch is as wide as the wider strip and white where the narrower one leaves room.
    QImage narrow(30, 10, QImage::Format_RGB32);
    narrow.fill(Qt::red);
    const QImage stitched = stitchBelow(narrow, image);
    EXPECT_EQ(stitched.size(), QSize(100, 90));
    EXPECT_EQ(stitched.pixel(50, 5), White);
    EXPECT_EQ(stitched.pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(stitched.pixel(50, 50), Black);
    EXPECT_EQ(stitchBelow(image, narrow).width(), 100);
}

TEST(Compact, PacksBlackAndWhiteToOneBitAndOthersLosslessly)
{
    const QImage blanked = blankOut(RenderedPages::textPage({640, 480}, 0, 2), 20, 20);
    const PackedImage packedBw = pack(blanked);
    EXPECT_FALSE(packedBw.mono.isNull());
    EXPECT_LE(packedBw.byteCount(), blanked.sizeInBytes() / 30);
    EXPECT_EQ(unpack(packedBw), blanked);

    const QImage colour = RenderedPages::textPage({640, 480}, 0, 2);
    const PackedImage packedColour = pack(colour);
    EXPECT_TRUE(packedColour.mono.isNull());
    EXPECT_LT(packedColour.byteCount(), colour.sizeInBytes() / 4);
    EXPECT_EQ(unpack(packedColour), colour);

    QImage almost = blanked;
    almost.setPixel(3, 3, qRgb(1, 0, 0));
    EXPECT_FALSE(isBlackAndWhite(almost));
    EXPECT_EQ(unpack(pack(almost)), almost);
}
