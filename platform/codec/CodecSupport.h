#pragma once

#include "platform/PictureCodec.h"

#include <QImage>
#include <QString>

#include <cstdint>

// Limits and small helpers that every decoder of the picture codec layer shares.
namespace PictureCodec::Support {

// The largest picture the program itself makes is a stitched scroll capture of 69,120,000 pixels; no picture
// larger than that is decoded, so a crafted header is refused before any allocation.
constexpr qint64 kMaxPixels = 69'120'000;
constexpr qint64 kMaxSide = qint64(1) << 24;

// Raises PictureCodecError unless width x height is a picture we are willing to allocate.
void checkDimensions(qint64 width, qint64 height);

// Some libraries need working memory in proportion to the picture besides the picture itself (OpenJPEG's
// sample planes, libjpeg's coefficients of a progressive file). Any file may take kFreeWorkingMemory of it;
// more needs a file large enough to describe such a picture (kWorkingMemoryPerFileByte per byte), so that
// a few hundred bytes declaring a huge picture cannot take gigabytes. Raises PictureCodecError otherwise.
constexpr qint64 kFreeWorkingMemory = qint64(96) << 20;
constexpr qint64 kWorkingMemoryPerFileByte = 96;
void checkWorkingMemory(qint64 width, qint64 height, qint64 workingBytes, qint64 fileBytes);

// The message for a file whose data cannot fill the size its header declares.
[[noreturn]] void failSizeNotFilled(qint64 width, qint64 height);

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
