#include "editing/imageops/Compact.h"

#include <cstring>

namespace ImageOps {

namespace {

bool isOpaqueRgb32(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

} // namespace

bool isBlackAndWhite(const QImage &image)
{
    if (image.isNull() || !isOpaqueRgb32(image))
        return false;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 rgb = row[x] & 0xffffffu;
            if (rgb != 0 && rgb != 0xffffffu)
                return false;
        }
    }
    return true;
}

PackedImage pack(const QImage &image)
{
    PackedImage packed;
    if (image.isNull())
        return packed;
    packed.size = image.size();
    packed.format = image.format();
    packed.bytesPerLine = image.bytesPerLine();
    if (image.format() == QImage::Format_RGB32 && isBlackAndWhite(image)) {
        QImage mono(image.size(), QImage::Format_Mono);
        mono.setColorTable({0xff000000u, 0xffffffffu});
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y) {
            const auto *in = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            uchar *out = mono.scanLine(y);
            std::memset(out, 0, size_t(mono.bytesPerLine()));
            for (int x = 0; x < width; ++x) {
                if (in[x] & 0xffffffu)
                    out[x >> 3] |= uchar(0x80 >> (x & 7));
            }
        }
        packed.mono = mono;
        return packed;
    }
    // Each row as its difference to the row above, as PNG's "Up" filter does: light that changes slowly
    // across a page leaves runs of small numbers, which compress several times better.
    const qsizetype stride = image.bytesPerLine();
    QByteArray rows(image.sizeInBytes(), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(rows.data());
    std::memcpy(out, image.constBits(), size_t(stride));
    for (int y = 1; y < image.height(); ++y) {
        const uchar *above = image.constScanLine(y - 1);
        const uchar *row = image.constScanLine(y);
        uchar *delta = out + y * stride;
        for (qsizetype i = 0; i < stride; ++i)
            delta[i] = uchar(row[i] - above[i]);
    }
    packed.compressed = qCompress(rows, 1);
    return packed;
}

QImage unpack(const PackedImage &packed)
{
    if (packed.isNull())
        return QImage();
    if (!packed.mono.isNull()) {
        QImage image(packed.size, QImage::Format_RGB32);
        const int width = packed.size.width();
        for (int y = 0; y < packed.size.height(); ++y) {
            const uchar *in = packed.mono.constScanLine(y);
            auto *out = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 0xffffffffu : 0xff000000u;
        }
        return image;
    }
    const QByteArray bytes = qUncompress(packed.compressed);
    QImage image(packed.size, packed.format);
    if (image.isNull() || bytes.size() != image.sizeInBytes() || image.bytesPerLine() != packed.bytesPerLine)
        return QImage();
    const qsizetype stride = image.bytesPerLine();
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    std::memcpy(image.bits(), in, size_t(stride));
    for (int y = 1; y < image.height(); ++y) {
        const uchar *above = image.constScanLine(y - 1);
        const uchar *delta = in + y * stride;
        uchar *row = image.scanLine(y);
        for (qsizetype i = 0; i < stride; ++i)
            row[i] = uchar(delta[i] + above[i]);
    }
    return image;
}

} // namespace ImageOps
