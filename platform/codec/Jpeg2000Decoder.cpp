#include "platform/codec/Jpeg2000Decoder.h"

#include "platform/codec/CodecSupport.h"

#include <QThread>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace PictureCodec::Jpeg2000 {

using namespace PictureCodec::Support;

namespace {

struct MemoryStream
{
    const uchar *data = nullptr;
    OPJ_SIZE_T size = 0;
    OPJ_SIZE_T pos = 0;
};

OPJ_SIZE_T streamRead(void *buffer, OPJ_SIZE_T count, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    if (s->pos >= s->size)
        return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T n = std::min(count, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T streamSkip(OPJ_OFF_T count, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    if (count < 0 ? OPJ_SIZE_T(-count) > s->pos : OPJ_SIZE_T(count) > s->size - s->pos) {
        s->pos = s->size;
        return -1;
    }
    s->pos = OPJ_SIZE_T(OPJ_OFF_T(s->pos) + count);
    return count;
}

OPJ_BOOL streamSeek(OPJ_OFF_T target, void *user)
{
    auto *s = static_cast<MemoryStream *>(user);
    if (target < 0 || OPJ_SIZE_T(target) > s->size)
        return OPJ_FALSE;
    s->pos = OPJ_SIZE_T(target);
    return OPJ_TRUE;
}

struct Messages
{
    QString error;
};

void onError(const char *message, void *user)
{
    auto *m = static_cast<Messages *>(user);
    if (m->error.isEmpty())
        m->error = QString::fromLatin1(message).trimmed();
}

void onIgnored(const char *, void *)
{
}

struct StreamDeleter
{
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};
struct CodecDeleter
{
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct ImageDeleter
{
    void operator()(opj_image_t *i) const { opj_image_destroy(i); }
};

quint32 readBe16(const uchar *p)
{
    return (quint32(p[0]) << 8) | p[1];
}

// The codestream inside a JP2 file: the contents of its "jp2c" box; the whole buffer for a bare codestream.
std::pair<const uchar *, size_t> codestream(const uchar *data, size_t size, Container container)
{
    if (container == Container::Codestream)
        return {data, size};
    size_t pos = 0;
    while (size - pos >= 8) {
        quint64 length = readBe32(data + pos);
        size_t header = 8;
        if (length == 1) {
            if (size - pos < 16)
                break;
            length = (quint64(readBe32(data + pos + 8)) << 32) | readBe32(data + pos + 12);
            header = 16;
        } else if (length == 0) {
            length = size - pos;
        }
        if (length < header || length > size - pos)
            length = size - pos; // a box cut short: what is there is all there is
        if (std::memcmp(data + pos + 4, "jp2c", 4) == 0)
            return {data + pos + header, size_t(length) - header};
        pos += size_t(length);
    }
    return {nullptr, 0};
}

// How many of the `declared` tiles the codestream holds data for: its tile-parts are walked by their
// lengths, after the main header's marker segments. A picture of which tiles are missing could only be
// painted gray there; one tile of data may not pass for thousands.
qint64 tilesPresent(const uchar *data, size_t size, qint64 declared)
{
    if (size < 2 || readBe16(data) != 0xff4f)
        return 0;
    size_t pos = 2;
    while (size - pos >= 4 && readBe16(data + pos) != 0xff90) {
        const quint32 length = readBe16(data + pos + 2);
        if (length < 2)
            return 0;
        pos += 2 + size_t(length);
        if (pos > size)
            return 0;
    }
    std::vector<bool> seen(size_t(std::clamp<qint64>(declared, 0, 65536)));
    qint64 count = 0;
    while (size - pos >= 12 && readBe16(data + pos) == 0xff90) {
        const quint32 tile = readBe16(data + pos + 4);
        const quint32 length = readBe32(data + pos + 6);
        if (tile < seen.size() && !seen[tile]) {
            seen[tile] = true;
            ++count;
        }
        // 0: the last tile-part, up to the end of the codestream.
        if (length < 14 || length > size - pos)
            break;
        pos += length;
    }
    return count;
}

// What the SIZ marker segment, right after the start of the codestream, declares: the picture's and the
// tile grid's corners and sizes, and each component's sub-sampling.
struct Declared
{
    qint64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    qint64 tileX0 = 0, tileY0 = 0, tileWidth = 0, tileHeight = 0;
    int components = 0;
    std::vector<std::pair<int, int>> subsampling;
};

std::optional<Declared> readSiz(const uchar *data, size_t size)
{
    if (size < 42 || readBe16(data) != 0xff4f || readBe16(data + 2) != 0xff51)
        return std::nullopt;
    Declared d;
    d.x1 = readBe32(data + 8);
    d.y1 = readBe32(data + 12);
    d.x0 = readBe32(data + 16);
    d.y0 = readBe32(data + 20);
    d.tileWidth = readBe32(data + 24);
    d.tileHeight = readBe32(data + 28);
    d.tileX0 = readBe32(data + 32);
    d.tileY0 = readBe32(data + 36);
    d.components = int(readBe16(data + 40));
    // The first tile holds the picture's corner, as the standard has it; OpenJPEG refuses the rest itself.
    if (d.x1 <= d.x0 || d.y1 <= d.y0 || d.tileWidth == 0 || d.tileHeight == 0 || d.tileX0 > d.x0
        || d.tileY0 > d.y0 || d.x0 - d.tileX0 >= d.tileWidth || d.y0 - d.tileY0 >= d.tileHeight || d.components == 0
        || size < 42 + 3 * size_t(d.components))
        return std::nullopt;
    for (int c = 0; c < d.components; ++c)
        d.subsampling.emplace_back(std::max<int>(data[42 + 3 * c + 1], 1), std::max<int>(data[42 + 3 * c + 2], 1));
    return d;
}

// Refuses a header whose tiles are not all there, and one that asks for far more working memory than a
// file of this size could describe, before OpenJPEG reads it: reading a header alone makes OpenJPEG
// allocate for every tile it declares.
void checkDeclared(const Declared &d, qint64 fileBytes, const uchar *data, size_t size)
{
    const qint64 width = d.x1 - d.x0;
    const qint64 height = d.y1 - d.y0;
    checkDimensions(width, height);
    // Within bounds now: the tile grid is at most one tile wider than the picture on each axis.
    const qint64 tiles = ((d.x1 - d.tileX0 + d.tileWidth - 1) / d.tileWidth)
        * ((d.y1 - d.tileY0 + d.tileHeight - 1) / d.tileHeight);
    const qint64 present = tilesPresent(data, size, tiles);
    if (present < tiles)
        fail(QStringLiteral("JPEG 2000 图片数据不完整（应有 %1 个图块，只有 %2 个）").arg(tiles).arg(present));

    // OpenJPEG holds every decoded component as 32-bit samples, the tile being decoded once more, and
    // some kilobytes of coding parameters for each tile and component.
    constexpr qint64 kBytesPerTileComponent = 4096;
    const qint64 tileArea = std::min(d.tileWidth, width) * std::min(d.tileHeight, height);
    qint64 samples = 0;
    for (int c = 0; c < std::min(d.components, 4); ++c) {
        const auto [dx, dy] = d.subsampling[size_t(c)];
        samples += ((d.x1 + dx - 1) / dx - (d.x0 + dx - 1) / dx) * ((d.y1 + dy - 1) / dy - (d.y0 + dy - 1) / dy)
            + tileArea;
    }
    const qint64 working = samples * qint64(sizeof(OPJ_INT32)) + tiles * d.components * kBytesPerTileComponent;
    checkWorkingMemory(width, height, working, fileBytes);
}

[[noreturn]] void failRead(const Messages &messages)
{
    if (messages.error.isEmpty())
        fail(QStringLiteral("JPEG 2000 图片已损坏或数据不完整"));
    fail(QStringLiteral("JPEG 2000 图片已损坏或数据不完整（%1）").arg(messages.error));
}

// One component as 8-bit samples over the picture's pixel grid, whatever its precision, sign and
// sub-sampling.
class Plane
{
public:
    Plane(const opj_image_t *image, const opj_image_comp_t &comp)
        : m_comp(comp)
    {
        const int width = int(image->x1 - image->x0);
        m_columns.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            const qint64 column = (qint64(image->x0) + x) / comp.dx - qint64(comp.x0);
            m_columns[size_t(x)] = int(std::clamp<qint64>(column, 0, qint64(comp.w) - 1));
        }
        m_offset = comp.sgnd ? (1 << (comp.prec - 1)) : 0;
        m_max = (qint64(1) << comp.prec) - 1;
        m_plain = comp.prec == 8 && !comp.sgnd;
        m_identity = comp.dx == 1 && comp.x0 == image->x0 && comp.w == OPJ_UINT32(width);
    }

    const OPJ_INT32 *row(const opj_image_t *image, int y) const
    {
        const qint64 r = (qint64(image->y0) + y) / m_comp.dy - qint64(m_comp.y0);
        return m_comp.data + std::clamp<qint64>(r, 0, qint64(m_comp.h) - 1) * m_comp.w;
    }

    int sample(const OPJ_INT32 *row, int x) const
    {
        qint64 v = row[m_identity ? x : m_columns[size_t(x)]];
        if (!m_plain) {
            v += m_offset;
            if (m_comp.prec > 8)
                v >>= (m_comp.prec - 8);
            else if (m_comp.prec < 8)
                v = (v * 255 + m_max / 2) / m_max;
        }
        return int(std::clamp<qint64>(v, 0, 255));
    }

private:
    const opj_image_comp_t &m_comp;
    std::vector<int> m_columns;
    int m_offset = 0;
    qint64 m_max = 255;
    bool m_plain = true;
    bool m_identity = true;
};

QImage toImage(const opj_image_t *image)
{
    const qint64 width = qint64(image->x1) - qint64(image->x0);
    const qint64 height = qint64(image->y1) - qint64(image->y0);
    checkDimensions(width, height);
    const OPJ_UINT32 count = std::min<OPJ_UINT32>(image->numcomps, 4);
    if (count == 0)
        fail(QStringLiteral("JPEG 2000 图片没有颜色分量"));
    for (OPJ_UINT32 i = 0; i < count; ++i) {
        const opj_image_comp_t &c = image->comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 31)
            fail(QStringLiteral("JPEG 2000 图片已损坏或数据不完整"));
    }

    const OPJ_COLOR_SPACE space = image->color_space;
    if (space == OPJ_CLRSPC_EYCC || space == OPJ_CLRSPC_UNKNOWN)
        fail(QStringLiteral("不支持的 JPEG 2000 颜色空间"));
    const bool cmyk = space == OPJ_CLRSPC_CMYK && count == 4;
    const bool colour = count >= 3 && !image->comps[1].alpha && !image->comps[2].alpha;
    const bool ycc = colour && space == OPJ_CLRSPC_SYCC;
    int alphaIndex = -1;
    if (!cmyk) {
        for (OPJ_UINT32 i = 1; i < count; ++i) {
            if (image->comps[i].alpha) {
                alphaIndex = int(i);
                break;
            }
        }
        if (alphaIndex < 0 && count == (colour ? 4u : 2u))
            alphaIndex = int(count) - 1;
    }

    std::vector<std::unique_ptr<Plane>> planes;
    for (OPJ_UINT32 i = 0; i < count; ++i)
        planes.push_back(std::make_unique<Plane>(image, image->comps[i]));

    QImage result = allocateImage(int(width), int(height),
                                  alphaIndex >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const Plane *a = alphaIndex >= 0 ? planes[size_t(alphaIndex)].get() : nullptr;
    for (int y = 0; y < int(height); ++y) {
        auto *out = reinterpret_cast<quint32 *>(result.scanLine(y));
        const OPJ_INT32 *r0 = planes[0]->row(image, y);
        const OPJ_INT32 *r1 = count > 1 ? planes[1]->row(image, y) : nullptr;
        const OPJ_INT32 *r2 = count > 2 ? planes[2]->row(image, y) : nullptr;
        const OPJ_INT32 *r3 = count > 3 ? planes[3]->row(image, y) : nullptr;
        const OPJ_INT32 *ra = a ? a->row(image, y) : nullptr;
        for (int x = 0; x < int(width); ++x) {
            int red, green, blue;
            if (cmyk) {
                const int k = 255 - planes[3]->sample(r3, x);
                red = (255 - planes[0]->sample(r0, x)) * k / 255;
                green = (255 - planes[1]->sample(r1, x)) * k / 255;
                blue = (255 - planes[2]->sample(r2, x)) * k / 255;
            } else if (ycc) {
                const int luma = planes[0]->sample(r0, x);
                const int cb = planes[1]->sample(r1, x) - 128;
                const int cr = planes[2]->sample(r2, x) - 128;
                red = std::clamp(luma + int(1.402 * cr + (cr < 0 ? -0.5 : 0.5)), 0, 255);
                green = std::clamp(luma - int(0.344136 * cb + 0.714136 * cr + 0.5), 0, 255);
                blue = std::clamp(luma + int(1.772 * cb + (cb < 0 ? -0.5 : 0.5)), 0, 255);
            } else if (colour) {
                red = planes[0]->sample(r0, x);
                green = planes[1]->sample(r1, x);
                blue = planes[2]->sample(r2, x);
            } else {
                red = green = blue = planes[0]->sample(r0, x);
            }
            out[x] = qRgba(red, green, blue, a ? a->sample(ra, x) : 255);
        }
    }
    if (a)
        dropOpaqueAlpha(result);
    return result;
}

} // namespace

QImage decode(const QByteArray &bytes, Container container)
{
    const auto [data, size] = codestream(reinterpret_cast<const uchar *>(bytes.constData()), size_t(bytes.size()),
                                         container);
    const std::optional<Declared> declared = readSiz(data, size);
    if (declared)
        checkDeclared(*declared, bytes.size(), data, size);

    MemoryStream source;
    source.data = reinterpret_cast<const uchar *>(bytes.constData());
    source.size = OPJ_SIZE_T(bytes.size());

    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(container == Container::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!stream || !codec)
        fail(QStringLiteral("内存不足，无法打开 JPEG 2000 图片"));
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), source.size);
    opj_stream_set_read_function(stream.get(), streamRead);
    opj_stream_set_skip_function(stream.get(), streamSkip);
    opj_stream_set_seek_function(stream.get(), streamSeek);

    Messages messages;
    opj_set_error_handler(codec.get(), onError, &messages);
    opj_set_warning_handler(codec.get(), onIgnored, nullptr);
    opj_set_info_handler(codec.get(), onIgnored, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        failRead(messages);
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
    // Threads pay off only for large pictures; starting them costs more than decoding a small one.
    const qint64 pixels = declared ? (declared->x1 - declared->x0) * (declared->y1 - declared->y0) : 0;
    if (opj_has_thread_support() && pixels > 1024 * 1024)
        opj_codec_set_threads(codec.get(), std::clamp(QThread::idealThreadCount(), 1, 8));

    opj_image_t *header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (!headerRead || !image)
        failRead(messages);
    // Refuse absurd sizes before OpenJPEG allocates the sample planes (when the SIZ segment was beyond us,
    // OpenJPEG has read it now).
    checkDimensions(qint64(image->x1) - qint64(image->x0), qint64(image->y1) - qint64(image->y0));
    if (image->numcomps > 4) {
        const OPJ_UINT32 wanted[4] = {0, 1, 2, 3};
        opj_set_decoded_components(codec.get(), 4, wanted, OPJ_FALSE);
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        failRead(messages);
    return toImage(image.get());
}

} // namespace PictureCodec::Jpeg2000
