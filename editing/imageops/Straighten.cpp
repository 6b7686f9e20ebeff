#include "editing/imageops/Straighten.h"

#include "editing/imageops/Parallel.h"
#include "editing/imageops/Threshold.h"
#include "platform/SkewFinder.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace ImageOps {

QSizeF inscribedSize(const QSizeF &size, double degrees)
{
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0)
        return QSizeF();
    const double radians = degrees * std::numbers::pi / 180.0;
    const double s = std::abs(std::sin(radians));
    const double c = std::abs(std::cos(radians));
    const bool wide = w >= h;
    const double longSide = wide ? w : h;
    const double shortSide = wide ? h : w;
    if (shortSide <= 2.0 * s * c * longSide || std::abs(s - c) < 1e-10) {
        // Two corners of the rectangle touch the long sides only: a thin strip loses most of its length.
        const double x = 0.5 * shortSide;
        return wide ? QSizeF(x / s, x / c) : QSizeF(x / c, x / s);
    }
    const double c2 = c * c - s * s;
    return QSizeF((w * c - h * s) / c2, (h * c - w * s) / c2);
}

QImage rotateAndCrop(const QImage &image, double degrees)
{
    if (image.isNull())
        return QImage();
    const QSizeF inside = inscribedSize(image.size(), degrees);
    const int outWidth = int(std::floor(inside.width())) - 2;
    const int outHeight = int(std::floor(inside.height())) - 2;
    if (outWidth < 1 || outHeight < 1)
        return QImage();
    const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage result(outWidth, outHeight, QImage::Format_RGB32);

    // Qt's raster engine draws the turned picture, bilinear, into the result, so only the pixels that are
    // kept are computed; it spreads large pictures over threads of its own.
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(outWidth / 2.0, outHeight / 2.0);
    painter.rotate(degrees);
    painter.translate(-source.width() / 2.0, -source.height() / 2.0);
    painter.drawImage(0, 0, source);
    return result;
}

namespace {

// A 1-bit picture whose index 1 is dark: ink as inkMask() makes it, counted from its bits.
bool isInkBits(const QImage &ink)
{
    return ink.format() == QImage::Format_Mono && ink.colorCount() == 2 && qGray(ink.color(1)) < 128
        && qGray(ink.color(0)) >= 128;
}

// Adds the ink of the even columns of row `y` to the rows of the turned picture they land in. The landing
// row only moves one way along a picture row, so a word whose first and last even column land in the same
// row lands there whole, and its bits are counted at once.
void countRowBits(const uchar *row, int width, const int32_t *across, int32_t down, int rows, int *band)
{
    const auto landing = [&](int x) { return std::clamp((across[x] + down) >> 8, 0, rows - 1); };
    const int words = (width + 31) / 32;
    for (int i = 0; i < words; ++i) {
        // Leftmost pixel in the most significant bit; only even columns count.
        uint32_t bits = qFromBigEndian<quint32>(row + 4 * i) & 0xaaaaaaaau;
        const int x0 = 32 * i;
        const int n = std::min(32, width - x0);
        if (n < 32)
            bits &= ~uint32_t(0) << (32 - n);
        if (!bits)
            continue;
        const int lastEven = x0 + ((n - 1) & ~1);
        const int first = landing(x0);
        if (first == landing(lastEven)) {
            band[first] += std::popcount(bits);
            continue;
        }
        while (bits) {
            const int offset = std::countl_zero(bits);
            ++band[landing(x0 + offset)];
            bits &= ~(0x80000000u >> offset);
        }
    }
}

} // namespace

int textLineCount(const QImage &ink, double degrees, int threads)
{
    if (ink.isNull())
        return 0;
    const bool packed = isInkBits(ink);
    const QImage mask = packed || ink.format() == QImage::Format_Grayscale8 ? ink
                                                                             : ink.convertToFormat(QImage::Format_Grayscale8);
    // The ink's rows once the picture is turned by `degrees`: each black pixel of every other column
    // counted in the row it lands in, y' = x sin + y cos, in 24.8 fixed point.
    const double radians = degrees * std::numbers::pi / 180.0;
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const int width = mask.width();
    const int height = mask.height();
    const double lowest = std::min(0.0, width * s) + std::min(0.0, height * c);
    const int rows = int(std::ceil(std::abs(width * s) + height * std::abs(c))) + 2;
    std::vector<int32_t> across(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        across[size_t(x)] = int32_t(std::lround(x * s * 256.0));
    // Each band of the picture counts into rows of its own; the counts are added up afterwards.
    std::mutex mutex;
    std::vector<int> counts(size_t(rows), 0);
    forEachRowBand(height, threads, [&](int first, int last) {
        std::vector<int> band(size_t(rows), 0);
        for (int y = first; y < last; ++y) {
            const uchar *row = mask.constScanLine(y);
            const auto down = int32_t(std::lround((y * c - lowest) * 256.0));
            if (packed) {
                countRowBits(row, width, across.data(), down, rows, band.data());
                continue;
            }
            for (int x = 0; x < width; x += 2) {
                if (row[x] < 128)
                    ++band[size_t(std::clamp((across[size_t(x)] + down) >> 8, 0, rows - 1))];
            }
        }
        const std::lock_guard lock(mutex);
        for (size_t i = 0; i < band.size(); ++i)
            counts[i] += band[i];
    });
    // A line of text is a band of rows rich in ink, several pixels high; the long thin edges of a diagram
    // make rich rows one or two pixels high.
    const int rich = std::max(1, (width + 1) / 2 * MinLineInkPercent / 100);
    int lines = 0;
    int run = 0;
    for (int count : counts) {
        if (count >= rich) {
            ++run;
            continue;
        }
        lines += run >= MinLineHeight;
        run = 0;
    }
    return lines + (run >= MinLineHeight);
}

Straightened straighten(const QImage &image, int threads)
{
    Straightened result;
    result.image = image;
    if (image.isNull())
        return result;
    // The lean is found on the blanked-out page with the default parameters: the ink of the text, whatever
    // the lighting and the background colour.
    const QImage ink = inkMask(image, 20, 20, threads);
    const SkewFinder::Estimate estimate = SkewFinder::find(ink, 30.0);
    result.angle = estimate.angle;
    result.confidence = estimate.confidence;
    if (!estimate.found || std::abs(estimate.angle) < MinStraightenAngle
        || estimate.confidence < MinStraightenConfidence
        || textLineCount(ink, estimate.angle, threads) < MinTextLines)
        return result;
    QImage turned = rotateAndCrop(image, estimate.angle);
    if (turned.isNull())
        return result;
    result.image = turned;
    result.turned = true;
    return result;
}

} // namespace ImageOps
