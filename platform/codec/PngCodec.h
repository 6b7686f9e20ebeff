#pragma once

#include <QByteArray>
#include <QImage>

#include <zlib.h>

// PNG through libpng. Every libpng call runs under its own setjmp frame that holds no C++ object, so an
// error inside libpng unwinds nothing of ours; the caller then raises PictureCodecError.
namespace PictureCodec::Png {

QImage decode(const QByteArray &bytes);

// zlib and filter choices of the writer. The defaults are what the benchmark picked for screenshots of
// text: fast deflate without prediction filters, since text on a flat background compresses better raw.
struct EncodeSettings
{
    int level = 2;
    int strategy = Z_DEFAULT_STRATEGY;
    int filters = 0x08; // PNG_FILTER_NONE
    bool reduceColours = true;
};

QByteArray encode(const QImage &image, const EncodeSettings &settings = EncodeSettings());

} // namespace PictureCodec::Png
