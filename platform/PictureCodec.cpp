/*
 * Routes picture bytes to the decoder that their leading signature selects, and wraps the PNG and
 * BMP encoders so that running out of memory becomes a user-facing failure. detect compares only
 * leading bytes, so decode and displayScale both call it before any format-specific work.
 * decodeFile bounds the file size and checks that the whole file was read before handing the bytes
 * to decode. encodePng writes a display scale as the PNG density and displayScale reads it back by
 * walking the chunks ahead of the image data, so both rely on the same 96-dpi logical pixel and
 * the same scale cap.
 */
#include "platform/PictureCodec.h"

#include "platform/codec/BmpCodec.h"
#include "platform/codec/CodecSupport.h"
#include "platform/codec/Jpeg2000Decoder.h"
#include "platform/codec/JpegDecoder.h"
#include "platform/codec/PngCodec.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <new>

namespace PictureCodec {

namespace {

bool startsWith(const QByteArray &bytes, const char *signature, int length)
{
    // The length is checked first, so a buffer shorter than the signature is rejected without
    // memcmp reading past its end.
    return bytes.size() >= length && std::memcmp(bytes.constData(), signature, size_t(length)) == 0;
}

bool isJp2(const QByteArray &bytes)
{
    // This matches the 12-byte leading box of the container form; a bare codestream is checked
    // separately by isCodestream.
    return startsWith(bytes, "\x00\x00\x00\x0c" "jP  \r\n\x87\n", 12);
}

bool isCodestream(const QByteArray &bytes)
{
    return startsWith(bytes, "\xff\x4f\xff\x51", 4);
}

// The desktop's logical pixel: 96 dots per inch.
constexpr double LogicalPixelsPerMetre = 96 / 0.0254;
// Upper bound for a scale written to or read from a PNG: at most 8 × 96 = 768 dots per inch.
constexpr qreal LargestDisplayScale = 8;

// The caller must make sure four bytes are there. Going through uchar keeps bytes of 0x80 and
// above from being sign-extended into the high bits.
quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

} // namespace

// No two signatures share their first byte, so the order of the checks does not change the result;
// data shorter than every signature is Unknown.
Format detect(const QByteArray &bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        return Format::Png;
    if (startsWith(bytes, "\xff\xd8\xff", 3))
        return Format::Jpeg;
    if (startsWith(bytes, "BM", 2))
        return Format::Bmp;
    if (isJp2(bytes) || isCodestream(bytes))
        return Format::Jpeg2000;
    return Format::Unknown;
}

QImage decode(const QByteArray &bytes)
{
    // Empty input gets its own message instead of the unknown-format one.
    if (bytes.isEmpty())
        Support::fail(QStringLiteral("图片数据为空"));
    try {
        switch (detect(bytes)) {
        case Format::Png:
            return Png::decode(bytes);
        case Format::Jpeg:
            return Jpeg::decode(bytes);
        case Format::Bmp:
            return Bmp::decode(bytes);
        case Format::Jpeg2000:
            // isJp2 is asked again so the decoder is told whether a box container or a bare
            // codestream follows.
            return Jpeg2000::decode(bytes, isJp2(bytes) ? Jpeg2000::Container::Jp2 : Jpeg2000::Container::Codestream);
        case Format::Unknown:
            break;
        }
    } catch (const std::bad_alloc &) {
        // Only running out of memory is turned into a message here; other exceptions from a
        // decoder pass through unchanged.
        Support::fail(QStringLiteral("内存不足，无法打开图片"));
    }
    // Reached for Format::Unknown, the one case that breaks out of the switch.
    Support::fail(QStringLiteral("无法识别的图片格式（只能打开 PNG、BMP、JPEG 和 JPEG 2000 图片）"));
}

QImage decodeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Support::fail(QStringLiteral("无法打开图片文件“%1”：%2")
                          .arg(QFileInfo(fileName).fileName(), file.errorString()));
    }
    // The size is checked before readAll, so a file over 2^31 bytes is refused without allocating
    // memory for it.
    const qint64 size = file.size();
    // No picture file we could decode is this large; do not read one into memory.
    if (size > (qint64(1) << 31))
        Support::fail(QStringLiteral("图片文件“%1”太大").arg(QFileInfo(fileName).fileName()));
    const QByteArray bytes = file.readAll();
    // A short read, from an I/O error or a file that changed size, shows as a size mismatch, so
    // partial bytes are never decoded.
    if (bytes.size() != size) {
        Support::fail(QStringLiteral("无法读取图片文件“%1”：%2")
                          .arg(QFileInfo(fileName).fileName(), file.errorString()));
    }
    return decode(bytes);
}

QByteArray encodePng(const QImage &image, qreal displayScale)
{
    Png::EncodeSettings settings;
    // Scales of 1 or less, or above 8, leave the density unset. Example: 1.5 gives lround(1.5 ×
    // 3779.53) = 5669 pixels per metre.
    if (displayScale > 1 && displayScale <= LargestDisplayScale)
        settings.pixelsPerMetre = quint32(std::lround(displayScale * LogicalPixelsPerMetre));
    try {
        return Png::encode(image, settings);
    } catch (const std::bad_alloc &) {
        Support::fail(QStringLiteral("内存不足，无法把图片保存为 PNG"));
    }
}

qreal displayScale(const QByteArray &bytes)
{
    if (detect(bytes) != Format::Png)
        return 1;
    // The density comes before the image data; the chunks up to there are walked by their lengths.
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const quint32 length = bigEndian32(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        // A declared length that runs past the buffer stops the walk, so a corrupt length cannot
        // make the reads leave the bytes.
        if (type == "IDAT" || length > quint32(bytes.size() - at - 12))
            break;
        if (type == "pHYs" && length == 9) {
            const char *data = bytes.constData() + at + 8;
            const quint32 x = bigEndian32(data);
            const quint32 y = bigEndian32(data + 4);
            // Rounding to hundredths maps a density written by encodePng back to its scale: 5669 /
            // 3779.53 = 1.49992, which rounds to 1.5.
            const qreal scale = std::round(x / LogicalPixelsPerMetre * 100) / 100;
            // Square pixels and unit byte 1 (metres) are required. The first pHYs chunk decides
            // either way; a non-matching one returns 1 without looking further.
            if (x == y && data[8] == 1 && scale > 1 && scale <= LargestDisplayScale)
                return scale;
            return 1;
        }
        at += 12 + qsizetype(length);
    }
    return 1;
}

QByteArray encodeBmp(const QImage &image)
{
    try {
        return Bmp::encode(image);
    } catch (const std::bad_alloc &) {
        Support::fail(QStringLiteral("内存不足，无法把图片保存为 BMP"));
    }
}

} // namespace PictureCodec
