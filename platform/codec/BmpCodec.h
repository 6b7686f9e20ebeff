#pragma once

#include <QByteArray>
#include <QImage>

// Windows bitmaps, read and written by our own code. The reader takes the layouts that screen-capture and
// paint programs write: 1, 4, 8, 16, 24 and 32 bits, bottom-up and top-down, uncompressed, RLE4, RLE8 and
// bit fields, with the core, info and V2 to V5 headers. Every size and offset in a header is checked against
// the buffer before it is used, and no pixel memory is allocated for data that is not there.
namespace PictureCodec::Bmp {

QImage decode(const QByteArray &bytes);

// 24-bit bottom-up BI_RGB for opaque pictures; 32-bit with an alpha mask (V4 header) when the picture has
// transparent pixels, so that nothing is lost.
QByteArray encode(const QImage &image);

} // namespace PictureCodec::Bmp
