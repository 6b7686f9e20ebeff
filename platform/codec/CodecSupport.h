#pragma once

#include "platform/PictureCodec.h"

#include <QImage>
#include <QString>

#include <cstdint>

// Limits and small helpers that every decoder of the picture codec layer shares.
namespace PictureCodec::Support {

// The largest picture the program itself makes is a stitched scroll capture of 69,120,000 pixels; twice
// that is still a real picture, anything beyond is a crafted header and is refused before any allocation.
constexpr qint64 kMaxPixels = qint64(1) << 27;
constexpr qint64 kMaxSide = qint64(1) << 24;

// Raises PictureCodecError unless width x height is a picture we are willing to allocate.
void checkDimensions(qint64 width, qint64 height);

// A picture of the given size whose rows the decoders fill in place; raises instead of returning a null
// image when memory runs out.
QImage allocateImage(int width, int height, QImage::Format format);

// True when an ARGB32 picture has a pixel that is not fully opaque; false for every other format.
bool hasTransparentPixel(const QImage &image);

// Reports an ARGB32 picture whose every pixel is opaque as RGB32 (same memory, no copy).
void dropOpaqueAlpha(QImage &image);

[[noreturn]] void fail(const QString &message);

inline quint16 readLe16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

inline quint32 readLe32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline quint32 readBe32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace PictureCodec::Support
