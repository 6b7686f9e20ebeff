#include "platform/SkewFinder.h"

#include "platform/LeptonicaHandles.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace SkewFinder {

namespace {

// Format_Mono stores the leftmost pixel in the most significant bit of the first byte: read as a big-endian
// word, that is Leptonica's word. The bits after the last pixel are cleared, as Leptonica expects.
void copyInkBits(const QImage &ink, l_uint32 *data, int wpl)
{
    const int width = ink.width();
    const int whole = width / 32;
    const int rest = width % 32;
    const l_uint32 lastMask = rest ? ~l_uint32(0) << (32 - rest) : 0;
    for (int y = 0; y < ink.height(); ++y) {
        const uchar *row = ink.constScanLine(y);
        l_uint32 *words = data + y * wpl;
        for (int i = 0; i < whole; ++i)
            words[i] = qFromBigEndian<quint32>(row + 4 * i);
        if (rest)
            words[whole] = qFromBigEndian<quint32>(row + 4 * whole) & lastMask;
    }
}

// A 1-bit Leptonica picture with ink as 1. Leptonica keeps each row as 32-bit words whose most significant
// bit is the leftmost pixel.
PixPtr inkPix(const QImage &ink)
{
    if (isInkBits(ink)) {
        PixPtr pix(pixCreateNoInit(ink.width(), ink.height(), 1));
        if (pix)
            copyInkBits(ink, pixGetData(pix.get()), pixGetWpl(pix.get()));
        return pix;
    }
    const QImage gray = ink.format() == QImage::Format_Grayscale8 ? ink : ink.convertToFormat(QImage::Format_Grayscale8);
    const int width = gray.width();
    const int height = gray.height();
    PixPtr pix(pixCreate(width, height, 1));
    if (!pix)
        return pix;
    l_uint32 *data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < height; ++y) {
        const uchar *row = gray.constScanLine(y);
        l_uint32 *words = data + y * wpl;
        for (int x0 = 0; x0 < width; x0 += 32) {
            const int n = std::min(32, width - x0);
            uint32_t word = 0;
            for (int i = 0; i < n; ++i)
                word |= uint32_t(row[x0 + i] < 128) << (31 - i);
            words[x0 / 32] = word;
        }
    }
    return pix;
}

} // namespace

bool isInkBits(const QImage &ink)
{
    return ink.format() == QImage::Format_Mono && ink.colorCount() == 2 && qGray(ink.color(1)) < 128
        && qGray(ink.color(0)) >= 128;
}

Estimate find(const QImage &ink, double sweepRange)
{
    Estimate estimate;
    if (ink.isNull() || ink.width() < 32 || ink.height() < 32)
        return estimate;
    const PixPtr pix = inkPix(ink);
    if (!pix)
        return estimate;
    const float range = float(std::clamp(sweepRange, 1.0, 45.0));
    // The coarse sweep runs on a picture reduced 2 or 4 times (1° steps need no more), the fine search on
    // one reduced at most twice, which keeps a wide page within a few hundredths of a degree.
    const int width = ink.width();
    const int sweepReduction = width >= 2000 ? 4 : width >= 600 ? 2 : 1;
    const int searchReduction = width >= 1200 ? 2 : 1;
    l_float32 angle = 0;
    l_float32 confidence = 0;
    setMsgSeverity(L_SEVERITY_NONE);
    const l_ok failed = pixFindSkewSweepAndSearch(pix.get(), &angle, &confidence, sweepReduction,
                                                  searchReduction, range, 1.0f, 0.01f);
    if (failed)
        return estimate;
    estimate.angle = angle;
    estimate.confidence = confidence;
    estimate.found = true;
    return estimate;
}

QList<QRect> inkShapes(const QImage &ink)
{
    QList<QRect> shapes;
    if (ink.isNull())
        return shapes;
    const PixPtr pix = inkPix(ink);
    BOXA *boxes = pix ? pixConnCompBB(pix.get(), 8) : nullptr;
    const int count = boxes ? boxaGetCount(boxes) : 0;
    shapes.reserve(count);
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        shapes.append(QRect(x, y, w, h));
    }
    boxaDestroy(&boxes);
    return shapes;
}

} // namespace SkewFinder
