#pragma once

#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <optional>

// PNG through libpng. Every libpng call runs under its own setjmp frame that holds no C++ object, so an
// error inside libpng unwinds nothing of ours; the caller then raises PictureCodecError.
namespace PictureCodec::Png {

QImage decode(const QByteArray &bytes);

// How the writer predicts and compresses rows of 8-bit gray, RGB or RGBA samples: raw rows, or each row
// with the prediction filter that suits it best, deflated at a level and with a strategy of zlib's.
struct Compression
{
    bool adaptiveFilters;
    int level;
    int strategy;
};

// Screenshots of text are mostly flat background: raw rows with fast deflate find its long repeats best.
constexpr Compression kFlatCompression{false, 2, Z_DEFAULT_STRATEGY};
// In a photograph hardly a pixel repeats its neighbour, but most are close to what a filter predicts from
// the neighbours: the small differences left take deflate's middle level to come out smaller than the
// files other writers make of them.
constexpr Compression kPhotoCompression{true, 6, Z_FILTERED};

struct EncodeSettings
{
    // Without one, a trial on a sample of the rows picks the smaller of the two above.
    std::optional<Compression> compression;
    bool reduceColours = true;
    // Written as the picture's density (pHYs) when not 0, in pixels per metre on both axes.
    quint32 pixelsPerMetre = 0;
    // Threads that deflate bands of rows at once; 0 shares the cores with the other pictures being
    // encoded. The file is the same for any number.
    int threads = 0;
};

QByteArray encode(const QImage &image, const EncodeSettings &settings = EncodeSettings());

} // namespace PictureCodec::Png
