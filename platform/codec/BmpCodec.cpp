#include "platform/codec/BmpCodec.h"

#include "platform/codec/CodecSupport.h"

#include <bit>
#include <cstring>

namespace PictureCodec::Bmp {

using namespace PictureCodec::Support;

namespace {

enum Compression : quint32 {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitFields = 3,
    BiAlphaBitFields = 6,
};

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;
constexpr int kV4HeaderSize = 108;

[[noreturn]] void failCorrupt(const QString &detail)
{
    fail(QStringLiteral("BMP 图片已损坏（%1）").arg(detail));
}

[[noreturn]] void failIncomplete()
{
    fail(QStringLiteral("BMP 图片数据不完整"));
}

// One colour channel of a bit-field layout, scaled to 8 bits.
class Channel
{
public:
    Channel() = default;
    explicit Channel(quint32 mask)
        : m_mask(mask)
    {
        if (!mask)
            return;
        m_shift = std::countr_zero(mask);
        m_bits = std::popcount(mask);
        if ((mask >> m_shift) != (m_bits == 32 ? 0xffffffffu : (1u << m_bits) - 1))
            failCorrupt(QStringLiteral("颜色掩码不连续"));
        m_max = m_bits == 32 ? 0xffffffffu : (1u << m_bits) - 1;
    }

    bool present() const { return m_mask != 0; }

    quint32 value(quint32 pixel) const
    {
        const quint32 v = (pixel & m_mask) >> m_shift;
        if (m_bits == 8)
            return v;
        if (m_bits > 8)
            return v >> (m_bits - 8);
        return (v * 255 + m_max / 2) / m_max;
    }

private:
    quint32 m_mask = 0;
    int m_shift = 0;
    int m_bits = 0;
    quint32 m_max = 1;
};

struct Layout
{
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = BiRgb;
    quint32 masks[4] = {};
    bool hasMasks = false;
    quint32 dataOffset = 0;
    quint32 palette[256];
};

Layout readLayout(const uchar *d, size_t size)
{
    if (size < kFileHeaderSize + 4)
        failIncomplete();
    Layout layout;
    layout.dataOffset = readLe32(d + 10);
    const quint32 headerSize = readLe32(d + 14);
    if (headerSize != kCoreHeaderSize && headerSize != kInfoHeaderSize && headerSize != 52 && headerSize != 56
        && headerSize != kV4HeaderSize && headerSize != 124)
        fail(QStringLiteral("不支持的 BMP 格式（信息头长度 %1）").arg(headerSize));
    if (size < kFileHeaderSize + headerSize)
        failIncomplete();

    const uchar *h = d + kFileHeaderSize;
    quint32 coloursUsed = 0;
    int paletteEntrySize = 4;
    if (headerSize == kCoreHeaderSize) {
        layout.width = readLe16(h + 4);
        layout.height = readLe16(h + 6);
        layout.bitCount = readLe16(h + 10);
        paletteEntrySize = 3;
    } else {
        layout.width = qint32(readLe32(h + 4));
        const qint32 height = qint32(readLe32(h + 8));
        layout.topDown = height < 0;
        layout.height = layout.topDown ? -qint64(height) : qint64(height);
        layout.bitCount = readLe16(h + 14);
        layout.compression = readLe32(h + 16);
        coloursUsed = readLe32(h + 32);
    }

    size_t paletteStart = kFileHeaderSize + headerSize;
    if (layout.compression == BiBitFields || layout.compression == BiAlphaBitFields) {
        const int maskCount = layout.compression == BiAlphaBitFields ? 4 : 3;
        const uchar *maskBytes = h + 40;
        if (headerSize == kInfoHeaderSize) {
            // The masks follow a plain info header.
            if (size - paletteStart < size_t(maskCount) * 4)
                failIncomplete();
            paletteStart += size_t(maskCount) * 4;
        }
        // V2 and later headers carry the masks themselves: three in a V2, four from a V3 on.
        const int stored = headerSize == kInfoHeaderSize ? maskCount : qMin(4, int(headerSize - 40) / 4);
        for (int i = 0; i < stored; ++i)
            layout.masks[i] = readLe32(maskBytes + 4 * i);
        layout.hasMasks = true;
    }

    switch (layout.compression) {
    case BiRgb:
        if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 16
            && layout.bitCount != 24 && layout.bitCount != 32)
            fail(QStringLiteral("不支持的 BMP 位深度（%1）").arg(layout.bitCount));
        break;
    case BiRle8:
    case BiRle4:
        if (layout.bitCount != (layout.compression == BiRle8 ? 8 : 4))
            failCorrupt(QStringLiteral("压缩方式与位深度不符"));
        break;
    case BiBitFields:
    case BiAlphaBitFields:
        if (layout.bitCount != 16 && layout.bitCount != 32)
            failCorrupt(QStringLiteral("压缩方式与位深度不符"));
        break;
    default:
        fail(QStringLiteral("不支持的 BMP 压缩方式（%1）").arg(layout.compression));
    }

    if (layout.width <= 0 || layout.height <= 0)
        fail(QStringLiteral("图片尺寸无效（%1 × %2 像素）").arg(layout.width).arg(layout.height));
    checkDimensions(layout.width, layout.height);
    if (layout.dataOffset < kFileHeaderSize + kCoreHeaderSize || layout.dataOffset > size)
        failCorrupt(QStringLiteral("像素数据位置无效"));

    std::fill(std::begin(layout.palette), std::end(layout.palette), 0xff000000u);
    if (layout.bitCount <= 8) {
        const quint32 maxEntries = 1u << layout.bitCount;
        quint32 entries = coloursUsed && coloursUsed < maxEntries ? coloursUsed : maxEntries;
        // A palette never reaches into the pixel data, whatever the header claims.
        if (layout.dataOffset > paletteStart)
            entries = qMin<quint32>(entries, quint32((layout.dataOffset - paletteStart) / paletteEntrySize));
        if (entries == 0 || paletteStart + size_t(entries) * paletteEntrySize > size)
            failCorrupt(QStringLiteral("颜色表不完整"));
        for (quint32 i = 0; i < entries; ++i) {
            const uchar *e = d + paletteStart + size_t(i) * paletteEntrySize;
            layout.palette[i] = qRgb(e[2], e[1], e[0]);
        }
    }
    return layout;
}

void decodeRows(const Layout &layout, const uchar *data, QImage &image, bool *transparent)
{
    const int width = int(layout.width);
    const int height = int(layout.height);
    const qsizetype stride = ((qsizetype(width) * layout.bitCount + 31) / 32) * 4;
    const qsizetype outStride = image.bytesPerLine();
    uchar *outBits = image.bits();

    Channel red, green, blue, alpha;
    if (layout.bitCount == 16 && !layout.hasMasks) {
        red = Channel(0x7c00);
        green = Channel(0x03e0);
        blue = Channel(0x001f);
    } else if (layout.hasMasks) {
        red = Channel(layout.masks[0]);
        green = Channel(layout.masks[1]);
        blue = Channel(layout.masks[2]);
        alpha = Channel(layout.masks[3]);
    }
    // The usual 32-bit layout is QImage's own on little-endian machines: rows are copied as they are.
    const bool plain32 = layout.bitCount == 32
        && (!layout.hasMasks
            || (layout.masks[0] == 0x00ff0000u && layout.masks[1] == 0x0000ff00u && layout.masks[2] == 0x000000ffu
                && (layout.masks[3] == 0 || layout.masks[3] == 0xff000000u)));
    const bool withAlpha = alpha.present();

    quint32 alphaSeen = 0;
    for (int r = 0; r < height; ++r) {
        const uchar *in = data + qsizetype(r) * stride;
        auto *out = reinterpret_cast<quint32 *>(outBits + (layout.topDown ? r : height - 1 - r) * outStride);
        switch (layout.bitCount) {
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = layout.palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                out[x] = layout.palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0f];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = layout.palette[in[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const quint32 p = readLe16(in + 2 * x);
                const quint32 a = withAlpha ? alpha.value(p) : 255;
                alphaSeen |= a;
                out[x] = qRgba(int(red.value(p)), int(green.value(p)), int(blue.value(p)), int(a));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = 0xff000000u | (quint32(in[2]) << 16) | (quint32(in[1]) << 8) | in[0];
            break;
        case 32:
            if (plain32) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                std::memcpy(out, in, size_t(width) * 4);
#else
                for (int x = 0; x < width; ++x)
                    out[x] = readLe32(in + 4 * x);
#endif
                if (withAlpha) {
                    for (int x = 0; x < width; ++x)
                        alphaSeen |= out[x] >> 24;
                } else {
                    for (int x = 0; x < width; ++x)
                        out[x] |= 0xff000000u;
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    const quint32 p = readLe32(in + 4 * x);
                    const quint32 a = withAlpha ? alpha.value(p) : 255;
                    alphaSeen |= a;
                    out[x] = qRgba(int(red.value(p)), int(green.value(p)), int(blue.value(p)), int(a));
                }
            }
            break;
        }
    }
    *transparent = withAlpha;
    // Some writers declare an alpha mask and leave every alpha at 0: that picture is meant opaque.
    if (withAlpha && alphaSeen == 0) {
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<quint32 *>(outBits + y * outStride);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
        }
        *transparent = false;
    }
}

void decodeRle(const Layout &layout, const uchar *d, size_t size, QImage &image)
{
    const int width = int(layout.width);
    const int height = int(layout.height);
    const bool four = layout.compression == BiRle4;
    image.fill(layout.palette[0]);
    const qsizetype outStride = image.bytesPerLine();
    uchar *outBits = image.bits();

    size_t pos = layout.dataOffset;
    qint64 x = 0;
    qint64 row = 0;
    auto put = [&](quint32 colour) {
        if (x < width && row < height) {
            auto *out = reinterpret_cast<quint32 *>(outBits + (layout.topDown ? row : height - 1 - row) * outStride);
            out[x] = colour;
        }
        ++x;
    };

    // Runs past the last row are dropped, but the data must still reach its end-of-picture code: without
    // it the file was cut short.
    for (;;) {
        if (size - pos < 2)
            failIncomplete();
        const int count = d[pos];
        const int code = d[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(layout.palette[four ? ((i & 1) ? code & 0x0f : code >> 4) : code]);
            continue;
        }
        if (code == 0) { // end of line
            x = 0;
            ++row;
        } else if (code == 1) { // end of picture
            return;
        } else if (code == 2) { // move right and up
            if (size - pos < 2)
                failIncomplete();
            x += d[pos];
            row += d[pos + 1];
            pos += 2;
        } else { // literal pixels, padded to a 16-bit boundary
            const size_t bytes = four ? size_t(code + 1) / 2 : size_t(code);
            const size_t padded = (bytes + 1) & ~size_t(1);
            if (size - pos < padded)
                failIncomplete();
            for (int i = 0; i < code; ++i) {
                const uchar b = d[pos + (four ? size_t(i) / 2 : size_t(i))];
                put(layout.palette[four ? ((i & 1) ? b & 0x0f : b >> 4) : b]);
            }
            pos += padded;
        }
    }
}

void putLe16(uchar *p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}

void putLe32(uchar *p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}

} // namespace

QImage decode(const QByteArray &bytes)
{
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    const Layout layout = readLayout(d, size);

    if (layout.compression == BiRle8 || layout.compression == BiRle4) {
        // Two bytes of run-length data paint at most 255 pixels, and writers spell out every row. Skips and an
        // early end could in theory leave a huge picture to a few bytes; such a header is not trusted.
        const qint64 dataBytes = qint64(size - layout.dataOffset);
        if (layout.width * layout.height > qMax<qint64>(qint64(1) << 20, dataBytes * 65536))
            failIncomplete();
        QImage image = allocateImage(int(layout.width), int(layout.height), QImage::Format_RGB32);
        decodeRle(layout, d, size, image);
        return image;
    }

    const qint64 stride = ((layout.width * layout.bitCount + 31) / 32) * 4;
    if (qint64(size - layout.dataOffset) / stride < layout.height)
        failIncomplete();
    const bool maybeAlpha = layout.hasMasks && layout.masks[3] != 0;
    QImage image = allocateImage(int(layout.width), int(layout.height),
                                 maybeAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    bool transparent = false;
    decodeRows(layout, d + layout.dataOffset, image, &transparent);
    if (maybeAlpha && !transparent)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    else if (maybeAlpha)
        dropOpaqueAlpha(image);
    return image;
}

QByteArray encode(const QImage &source)
{
    if (source.isNull())
        fail(QStringLiteral("无法把空图片保存为 BMP"));
    QImage image = source;
    const QImage::Format wanted = source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != wanted)
        image = image.convertToFormat(wanted);
    if (image.isNull())
        fail(QStringLiteral("内存不足，无法把图片保存为 BMP"));

    const bool alpha = wanted == QImage::Format_ARGB32 && hasTransparentPixel(image);
    const int width = image.width();
    const int height = image.height();
    const int headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const qint64 stride = alpha ? qint64(width) * 4 : (qint64(width) * 3 + 3) & ~qint64(3);
    const qint64 dataOffset = kFileHeaderSize + headerSize;
    const qint64 fileSize = dataOffset + stride * height;
    if (fileSize > 0xffffffffLL)
        fail(QStringLiteral("图片太大，无法保存为 BMP（%1 × %2 像素）").arg(width).arg(height));

    QByteArray out(qsizetype(fileSize), Qt::Uninitialized);
    auto *d = reinterpret_cast<uchar *>(out.data());
    std::memset(d, 0, size_t(dataOffset));
    d[0] = 'B';
    d[1] = 'M';
    putLe32(d + 2, quint32(fileSize));
    putLe32(d + 10, quint32(dataOffset));
    uchar *h = d + kFileHeaderSize;
    putLe32(h, quint32(headerSize));
    putLe32(h + 4, quint32(width));
    putLe32(h + 8, quint32(height));
    putLe16(h + 12, 1);
    putLe16(h + 14, alpha ? 32 : 24);
    putLe32(h + 16, alpha ? BiBitFields : BiRgb);
    putLe32(h + 20, quint32(stride * height));
    putLe32(h + 24, quint32(qMax(0, image.dotsPerMeterX())));
    putLe32(h + 28, quint32(qMax(0, image.dotsPerMeterY())));
    if (alpha) {
        putLe32(h + 40, 0x00ff0000u);
        putLe32(h + 44, 0x0000ff00u);
        putLe32(h + 48, 0x000000ffu);
        putLe32(h + 52, 0xff000000u);
        putLe32(h + 56, 0x73524742u); // 'sRGB'
    }

    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(image.constScanLine(height - 1 - y));
        uchar *row = d + dataOffset + stride * y;
        if (alpha) {
            for (int x = 0; x < width; ++x)
                putLe32(row + 4 * x, in[x]);
        } else {
            uchar *p = row;
            for (int x = 0; x < width; ++x, p += 3) {
                const quint32 c = in[x];
                p[0] = uchar(c);
                p[1] = uchar(c >> 8);
                p[2] = uchar(c >> 16);
            }
            std::memset(p, 0, size_t(row + stride - p));
        }
    }
    return out;
}

} // namespace PictureCodec::Bmp
