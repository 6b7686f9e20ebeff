/*
 * Implements the marker tests. Pixels are read as 32-bit words, converting other formats to RGB32
 * first, and a pixel is black only when its colour bits are zero. Each search walks lines from its
 * start and, across the middle span that MarkerSearchSpan picks, returns the first line holding a
 * non-black pixel.
 */
#include "capture/scrolling/ScrollMarkers.h"

#include <QImage>
#include <QPainter>

namespace {

// Reads pixels as 32-bit words whatever the picture's format.
QImage asRgb32(const QImage &image)
{
    // These formats already store one QRgb per pixel, which isBlack reads straight from the scan
    // line.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(QImage::Format_RGB32);
    }
}

bool isBlack(const QImage &image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return false;
    // The mask drops the alpha byte, so a transparent black pixel still counts as black.
    return (reinterpret_cast<const QRgb *>(image.constScanLine(y))[x] & 0x00ffffff) == 0;
}

} // namespace

MarkerSpan MarkerSearchSpan(int size, int from)
{
    if (size > 110)
        return {50, size - 51};
    if (size > 50)
        return {20, size - 21};
    return {from, size - 1};
}

int MarkDc(QImage &screen, int Left, int Top, int CapW, int CapH)
{
    if (screen.isNull())
        return 1;
    QPainter painter(&screen);
    painter.fillRect(Left, Top, CapW, CapH, Qt::black);
    return 1;
}

int LocateMarkerOffsetVertical(const QImage &abitmap, int CapW, int CapH, int Left, int Top)
{
    const QImage image = asRgb32(abitmap);
    const MarkerSpan columns = MarkerSearchSpan(CapW, Left);
    for (int y = Top; y < CapH; ++y)
        for (int x = columns.first; x <= columns.last; ++x)
            if (!isBlack(image, x, y))
                return y;
    return CapH;
}

int LocateMarkerOffsetHorizontal(const QImage &abitmap, int CapW, int CapH, int Left, int Top)
{
    const QImage image = asRgb32(abitmap);
    const MarkerSpan rows = MarkerSearchSpan(CapH, Top);
    for (int x = Left; x < CapW; ++x)
        for (int y = rows.first; y <= rows.last; ++y)
            if (!isBlack(image, x, y))
                return x;
    return CapW;
}

bool IsBlankBitmap(const QImage &abitmap, int CapW, int CapH)
{
    const QImage image = asRgb32(abitmap);
    for (int y = 0; y < CapH; ++y)
        for (int x = 0; x < CapW; ++x)
            if (!isBlack(image, x, y))
                return false;
    return true;
}
