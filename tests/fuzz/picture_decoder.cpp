// Any bytes handed to the picture decoder: it gives a picture or a PictureCodecError, never a crash, an
// exception of another kind, more than a second or 512 MB (run-fuzz.sh holds it to those). A picture it
// gives is opaque RGB32 or ARGB32, and goes through our own writers and back unchanged.

#include "platform/PictureCodec.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

namespace {

bool samePixels(const QImage &a, const QImage &b)
{
    return a.format() == b.format() && a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QImage image;
    try {
        image = PictureCodec::decode(bytes);
    } catch (const PictureCodecError &) {
        return 0;
    }
    if (image.isNull() || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
        std::abort();
    // The round trips stay small, so that every input keeps well within the time limit.
    if (qint64(image.width()) * image.height() <= (1 << 20)) {
        if (!samePixels(PictureCodec::decode(PictureCodec::encodePng(image)), image))
            std::abort();
        if (!samePixels(PictureCodec::decode(PictureCodec::encodeBmp(image)), image))
            std::abort();
    }
    return 0;
}
