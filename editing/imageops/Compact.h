#pragma once

#include <QByteArray>
#include <QImage>

namespace ImageOps {

// Whether every pixel of the picture is pure black or pure white (alpha aside): a blanked-out picture.
bool isBlackAndWhite(const QImage &image);

// A picture kept small while nobody looks at it, such as the picture of an undo step: a black-and-white
// picture as 1 bit per pixel, any other compressed with zlib. unpack() gives back the same pixels, in the
// format the picture had (RGB32 for a black-and-white one).
struct PackedImage
{
    QImage mono;           // a black-and-white picture, 1 bit per pixel
    QByteArray compressed; // any other: its bytes compressed
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype bytesPerLine = 0;

    bool isNull() const { return size.isEmpty(); }
    qsizetype byteCount() const { return mono.sizeInBytes() + compressed.size(); }
};

PackedImage pack(const QImage &image);
QImage unpack(const PackedImage &packed);

} // namespace ImageOps
