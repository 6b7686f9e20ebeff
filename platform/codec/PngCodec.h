#pragma once

#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <optional>

// PNG through libpng. Every libpng call runs under its own setjmp frame that holds no C++ object, so an
// error inside libpng unwinds nothing of ours; the caller then raises PictureCodecError.
namespace PictureCodec::Png {

QImage decode(const QByteArray &bytes);

// How the writer compresses rows of 8-bit gray, RGB or RGBA samples: a deflate level and strategy and
// the prediction filters libpng may use (PNG_FILTER_* bits).
struct Compression
{
    int level;
    int strategy;
    int filters;
};

// Screenshots of text are mostly flat background: raw rows with fast deflate find its long repeats best.
constexpr Compression kFlatCompression{2, Z_DEFAULT_STRATEGY, 0x08 /* PNG_FILTER_NONE */};
// In a photograph hardly a pixel repeats its neighbour, but each is close to the mean of its left and
// upper neighbours: that prediction leaves small numbers, which run-length deflate codes fast and small.
constexpr Compression kPhotoCompression{2, Z_RLE, 0x40 /* PNG_FILTER_AVG */};

struct EncodeSettings
{
    // Without one, a trial on a sample of the rows picks the smaller of the two above.
    std::optional<Compression> compression;
    bool reduceColours = true;
    // Written as the picture's density (pHYs) when not 0, in pixels per metre on both axes.
    quint32 pixelsPerMetre = 0;
};

QByteArray encode(const QImage &image, const EncodeSettings &settings = EncodeSettings());

} // namespace PictureCodec::Png
