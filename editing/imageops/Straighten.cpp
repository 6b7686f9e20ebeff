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
#include <optional>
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

// Where a picture row's ink lands once the picture is turned: row (across[x] + down) >> 8 for column x.
// across[] only moves one way, so a picture row is cut into runs of columns that land in the same row, and
// the ink of a run is counted 32 columns at a time. With a = ±across[], made to grow, firstAtLeast[t] is
// the first column whose a reaches t: the end of every run is looked up, whatever the row.
class RowLandings
{
public:
    explicit RowLandings(const std::vector<int32_t> &across)
        : across_(across), rising_(across.size() < 2 || across.back() >= across.front())
    {
        const int width = int(across.size());
        const int32_t top = width ? grown(width - 1) : 0;
        firstAtLeast_.resize(size_t(top) + 1);
        int32_t t = 1;
        for (int x = 0; x < width; ++x) {
            while (t <= grown(x))
                firstAtLeast_[size_t(t++)] = x;
        }
    }

    // Adds the ink of the even columns of one picture row to the rows it lands in, held within [0, rows).
    // The bit counts come in a plain build and one with the processor's own instruction; the loader picks.
    __attribute__((target_clones("popcnt", "default"))) void count(const uchar *row, int32_t down, int rows,
                                                                   int *band) const
    {
        const int width = int(across_.size());
        const auto landing = [&](int x) { return (across_[size_t(x)] + down) >> 8; };
        // The first column whose row is past u: rising, where across + down reaches (u + 1)·256; falling,
        // where it drops below u·256, that is −across ≥ down + 1 − u·256.
        const auto runEnd = [&](int32_t u) {
            const int32_t t = rising_ ? (u + 1) * 256 - down : down + 1 - u * 256;
            return t >= int32_t(firstAtLeast_.size()) ? width : firstAtLeast_[size_t(t)];
        };
        int32_t u = landing(0);
        int end = runEnd(u);
        const int words = (width + 31) / 32;
        for (int i = 0; i < words; ++i) {
            // Leftmost pixel in the most significant bit; only even columns count.
            uint32_t bits = qFromBigEndian<quint32>(row + 4 * i) & 0xaaaaaaaau;
            const int x0 = 32 * i;
            const int n = std::min(32, width - x0);
            if (n < 32)
                bits &= ~uint32_t(0) << (32 - n);
            while (end < x0 + n) {
                const uint32_t head = end > x0 ? ~uint32_t(0) << (32 - (end - x0)) : 0;
                band[std::clamp(u, 0, rows - 1)] += std::popcount(bits & head);
                bits &= ~head;
                u = landing(end);
                end = runEnd(u);
            }
            band[std::clamp(u, 0, rows - 1)] += std::popcount(bits);
        }
    }

private:
    int32_t grown(int x) const { return rising_ ? across_[size_t(x)] : -across_[size_t(x)]; }

    const std::vector<int32_t> &across_;
    bool rising_;
    std::vector<int> firstAtLeast_;
};

} // namespace

int textLineCount(const QImage &ink, double degrees, int threads)
{
    if (ink.isNull())
        return 0;
    const bool packed = SkewFinder::isInkBits(ink);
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
    const std::optional<RowLandings> landings = packed ? std::optional<RowLandings>(across) : std::nullopt;
    // Each band of the picture counts into rows of its own; the counts are added up afterwards.
    std::mutex mutex;
    std::vector<int> counts(size_t(rows), 0);
    forEachRowBand(height, threads, [&](int first, int last) {
        std::vector<int> band(size_t(rows), 0);
        for (int y = first; y < last; ++y) {
            const uchar *row = mask.constScanLine(y);
            const auto down = int32_t(std::lround((y * c - lowest) * 256.0));
            if (packed) {
                landings->count(row, down, rows, band.data());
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
    std::vector<std::pair<int, int>> bands; // first row, past the last
    int run = 0;
    for (int row = 0; row <= rows; ++row) {
        if (row < rows && counts[size_t(row)] >= rich) {
            ++run;
            continue;
        }
        if (run >= MinLineHeight)
            bands.emplace_back(row - run, row);
        run = 0;
    }
    if (bands.empty())
        return 0;
    // ... and made of characters: shapes that lie within the band, several of them. The outlines of a
    // drawing that cross a band reach far above and below it.
    const QList<QRect> shapes = SkewFinder::inkShapes(mask);
    int lines = 0;
    for (const auto &[first, last] : bands) {
        const double reach = (last - first) / 2.0;
        int within = 0;
        int crossing = 0;
        for (const QRect &shape : shapes) {
            double top = 1e9;
            double bottom = -1e9;
            for (const QPoint corner : {shape.topLeft(), shape.topRight() + QPoint(1, 0), shape.bottomLeft() + QPoint(0, 1),
                                        shape.bottomRight() + QPoint(1, 1)}) {
                const double landing = corner.x() * s + corner.y() * c - lowest;
                top = std::min(top, landing);
                bottom = std::max(bottom, landing);
            }
            if (bottom <= first || top >= last)
                continue;
            if (top >= first - reach && bottom <= last + reach)
                ++within;
            else
                ++crossing;
        }
        lines += within >= MinLineCharacters && within >= 2 * crossing;
    }
    return lines;
}

namespace {

// Whether the ink of `ink`, turned by `degrees` and cropped as rotateAndCrop() crops, is all kept but
// for MaxInkCutPerMille.
bool keepsInk(const QImage &ink, double degrees)
{
    const QSizeF inside = inscribedSize(ink.size(), degrees);
    const double halfWidth = std::floor(inside.width()) / 2.0 - 1.0;
    const double halfHeight = std::floor(inside.height()) / 2.0 - 1.0;
    const double radians = degrees * std::numbers::pi / 180.0;
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const bool packed = SkewFinder::isInkBits(ink);
    const QImage mask = packed || ink.format() == QImage::Format_Grayscale8 ? ink : ink.convertToFormat(QImage::Format_Grayscale8);
    qint64 all = 0;
    qint64 cut = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *row = mask.constScanLine(y);
        const double dy = y + 0.5 - mask.height() / 2.0;
        for (int x = 0; x < mask.width(); ++x) {
            const bool inked = packed ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] < 128;
            if (!inked)
                continue;
            const double dx = x + 0.5 - mask.width() / 2.0;
            ++all;
            cut += std::abs(dx * c - dy * s) > halfWidth || std::abs(dx * s + dy * c) > halfHeight;
        }
    }
    return cut * 1000 <= all * MaxInkCutPerMille;
}

} // namespace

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
    if (!estimate.found || std::abs(estimate.angle) < MinStraightenAngle || estimate.confidence < MinStraightenConfidence)
        return result;
    // Only text is turned: a photo or a drawing shows no lines of characters. A line or two of text (a
    // question cut out on its own) is turned as a page is, unless the crop of the turned picture would
    // cut off the ends of a line that fills the capture.
    const int lines = textLineCount(ink, estimate.angle, threads);
    if (lines == 0 || (lines < MinTextLines && !keepsInk(ink, estimate.angle)))
        return result;
    QImage turned = rotateAndCrop(image, estimate.angle);
    if (turned.isNull())
        return result;
    result.image = turned;
    result.turned = true;
    return result;
}

} // namespace ImageOps
