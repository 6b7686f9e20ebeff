#include "platform/codec/PngCodec.h"

#include "platform/codec/CodecSupport.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace PictureCodec::Png {

using namespace PictureCodec::Support;

namespace {

// What libpng said last before it gave up. Plain C data: it is filled inside libpng's error callback.
struct ErrorState
{
    char message[256] = {};
};

void onError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<ErrorState *>(png_get_error_ptr(png));
    if (state && !state->message[0])
        std::strncpy(state->message, message ? message : "", sizeof state->message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
    // Benign trouble (a bad ancillary chunk, a questionable profile) does not concern the user.
}

// ---------------------------------------------------------------------------------------------------
// Reading

struct ReadState : ErrorState
{
    const uchar *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool truncated = false;
};

void readBytes(png_structp png, png_bytep out, size_t length)
{
    auto *state = static_cast<ReadState *>(png_get_io_ptr(png));
    if (length > state->size - state->pos) {
        state->truncated = true;
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, state->data + state->pos, length);
    state->pos += length;
}

class ReadHandle
{
public:
    explicit ReadHandle(ReadState *state)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, onError, onWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~ReadHandle()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    ReadHandle(const ReadHandle &) = delete;
    ReadHandle &operator=(const ReadHandle &) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

struct Header
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int fileBitsPerPixel = 0;
    bool alpha = false;
    // Gray and palette pictures of up to 8 bits are read as raw samples and turned into 32-bit pixels
    // through this table in one pass; libpng's own expansion would take three passes over every row.
    bool lookup = false;
    int lookupDepth = 8;
    // 8-bit RGB and RGBA likewise: read as stored and turned into QImage's layout in one pass.
    int directChannels = 0;
    quint32 table[256] = {};
};

// Chunks that change nothing in the pixels we hand out; skipping them also keeps their parsers (and their
// inflate of compressed text and profiles) out of reach of a crafted file.
#ifdef PNG_HANDLE_AS_UNKNOWN_SUPPORTED
const png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                  "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kSkippedChunkCount = 17;
#endif

bool readHeader(png_structp png, png_infop info, Header *header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_user_limits(png, png_uint_32(kMaxSide), png_uint_32(kMaxSide));
#ifdef PNG_HANDLE_AS_UNKNOWN_SUPPORTED
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
#endif
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    header->width = width;
    header->height = height;
    header->fileBitsPerPixel = depth * png_get_channels(png, info);

    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header->alpha = (colourType & PNG_COLOR_MASK_ALPHA) || transparency;
    if (depth <= 8 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE
        && (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && !transparency))) {
        header->lookup = true;
        header->lookupDepth = depth;
        std::fill(std::begin(header->table), std::end(header->table), 0xff000000u);
        if (colourType == PNG_COLOR_TYPE_GRAY) {
            const int maximum = (1 << depth) - 1;
            for (int v = 0; v <= maximum; ++v) {
                const int gray = v * 255 / maximum;
                header->table[v] = qRgb(gray, gray, gray);
            }
        } else {
            png_colorp palette = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &palette, &count);
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if (transparency)
                png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
            for (int i = 0; i < count && i < 256; ++i) {
                const int a = i < alphaCount ? alphas[i] : 255;
                header->table[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, a);
            }
        }
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) > size_t(width) * 4)
            png_error(png, "unexpected row layout");
        return true;
    }

    if (depth == 8 && (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA) && !transparency
        && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        header->directChannels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) > size_t(width) * 4)
            png_error(png, "unexpected row layout");
        return true;
    }

    // Every other layout is turned by libpng itself into 32-bit pixels in QImage's byte order, straight into
    // the picture's rows: no second pass over the pixels.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR) && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!header->alpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
    if (header->alpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
#endif
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row layout");
    return true;
}

// One row of raw gray or palette samples to 32-bit pixels.
void expandRow(const Header &header, const uchar *in, quint32 *out)
{
    const int width = int(header.width);
    const quint32 *table = header.table;
    switch (header.lookupDepth) {
    case 8:
        for (int x = 0; x < width; ++x)
            out[x] = table[in[x]];
        break;
    case 1: {
        const quint32 zero = table[0];
        const quint32 one = table[1];
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const uchar b = in[x >> 3];
            for (int k = 0; k < 8; ++k)
                out[x + k] = (b & (0x80 >> k)) ? one : zero;
        }
        for (; x < width; ++x)
            out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? one : zero;
        break;
    }
    default: {
        const int depth = header.lookupDepth;
        const int perByte = 8 / depth;
        const int mask = (1 << depth) - 1;
        for (int x = 0; x < width; ++x)
            out[x] = table[(in[x / perByte] >> (8 - depth * (x % perByte + 1))) & mask];
        break;
    }
    }
}

bool readRows(png_structp png, const Header *header, png_bytepp rows, uchar *rawRow)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (header->lookup) {
        for (png_uint_32 y = 0; y < header->height; ++y) {
            png_read_row(png, rawRow, nullptr);
            expandRow(*header, rawRow, reinterpret_cast<quint32 *>(rows[y]));
        }
    } else if (header->directChannels) {
        const png_uint_32 width = header->width;
        for (png_uint_32 y = 0; y < header->height; ++y) {
            png_read_row(png, rawRow, nullptr);
            auto *out = reinterpret_cast<quint32 *>(rows[y]);
            const uchar *in = rawRow;
            if (header->directChannels == 3) {
                for (png_uint_32 x = 0; x < width; ++x, in += 3)
                    out[x] = 0xff000000u | (quint32(in[0]) << 16) | (quint32(in[1]) << 8) | in[2];
            } else {
                for (png_uint_32 x = 0; x < width; ++x, in += 4)
                    out[x] = (quint32(in[3]) << 24) | (quint32(in[0]) << 16) | (quint32(in[1]) << 8) | in[2];
            }
        }
    } else {
        png_read_image(png, rows);
    }
    // The rest of the file up to IEND must be there too: a cut file is an error, not a picture.
    png_read_end(png, nullptr);
    return true;
}

// Bytes of compressed image data that the buffer really holds. Deflate cannot expand more than about
// 1032 to 1, so a header that promises far more pixels than that is refused before allocating them.
qint64 presentImageData(const uchar *data, size_t size)
{
    qint64 total = 0;
    size_t pos = 8;
    while (size - pos >= 8) {
        const quint32 length = readBe32(data + pos);
        if (length > 0x7fffffffu)
            break;
        const uchar *type = data + pos + 4;
        if (std::memcmp(type, "IDAT", 4) == 0)
            total += qMin<qint64>(length, qint64(size - pos - 8));
        else if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (size - pos - 8 < size_t(length) + 4)
            break;
        pos += size_t(length) + 12;
    }
    return total;
}

[[noreturn]] void failRead(const ReadState &state)
{
    if (state.truncated)
        fail(QStringLiteral("PNG 图片数据不完整"));
    fail(QStringLiteral("PNG 图片已损坏（%1）").arg(QString::fromLatin1(state.message)));
}

// ---------------------------------------------------------------------------------------------------
// Writing

enum class Kind { Bilevel, Gray, Palette, Rgb, Rgba };

// What goes into the file, decided before libpng is called: the smallest colour type that holds every
// pixel exactly. Black-and-white pages after "漂白" become 1-bit, gray text 8-bit gray, few colours a palette.
struct Plan
{
    Kind kind = Kind::Rgb;
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    const uchar *bits = nullptr;
    qsizetype stride = 0;
    int paletteSize = 0;
    png_color palette[256] = {};
    png_byte paletteAlpha[256] = {};
    bool paletteOpaque = true;
    const uchar *indices = nullptr;
};

// Up to 256 colours in an open-addressed table; the caller gives up on the palette when it overflows.
class ColourTable
{
public:
    ColourTable() { std::memset(m_used, 0, sizeof m_used); }

    int indexOf(quint32 colour)
    {
        quint32 slot = (colour * 0x9E3779B1u) >> (32 - kBits);
        while (m_used[slot]) {
            if (m_keys[slot] == colour)
                return m_values[slot];
            slot = (slot + 1) & (kSlots - 1);
        }
        if (m_count == 256)
            return -1;
        m_used[slot] = true;
        m_keys[slot] = colour;
        m_values[slot] = uchar(m_count);
        m_colours[m_count] = colour;
        return m_count++;
    }

    int count() const { return m_count; }
    quint32 colour(int index) const { return m_colours[index]; }

private:
    static constexpr int kBits = 10;
    static constexpr quint32 kSlots = 1u << kBits;
    bool m_used[kSlots];
    quint32 m_keys[kSlots];
    uchar m_values[kSlots];
    quint32 m_colours[256];
    int m_count = 0;
};

// Fills plan.indices (owned by `indices`) and the palette when the picture has at most 256 colours.
bool collectPalette(const QImage &image, Plan &plan, std::vector<uchar> &indices)
{
    auto table = std::make_unique<ColourTable>();
    const int width = image.width();
    const quint32 opaqueBits = image.format() == QImage::Format_RGB32 ? 0xff000000u : 0u;
    indices.resize(size_t(width) * size_t(image.height()));
    uchar *out = indices.data();
    quint32 last = 0;
    int lastIndex = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 colour = row[x] | opaqueBits;
            if (colour != last || lastIndex < 0) {
                lastIndex = table->indexOf(colour);
                if (lastIndex < 0) {
                    indices.clear();
                    indices.shrink_to_fit();
                    return false;
                }
                last = colour;
            }
            *out++ = uchar(lastIndex);
        }
    }

    plan.paletteSize = table->count();
    for (int i = 0; i < plan.paletteSize; ++i) {
        const quint32 c = table->colour(i);
        plan.palette[i] = png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))};
        plan.paletteAlpha[i] = png_byte(qAlpha(c));
        if (qAlpha(c) != 255)
            plan.paletteOpaque = false;
    }
    plan.indices = indices.data();
    return true;
}

void choose(const QImage &image, const EncodeSettings &settings, Plan &plan, std::vector<uchar> &indices)
{
    plan.width = image.width();
    plan.height = image.height();
    plan.bits = image.constBits();
    plan.stride = image.bytesPerLine();

    if (!settings.reduceColours || !collectPalette(image, plan, indices)) {
        plan.kind = hasTransparentPixel(image) ? Kind::Rgba : Kind::Rgb;
        return;
    }

    bool gray = plan.paletteOpaque;
    bool bilevel = plan.paletteOpaque;
    for (int i = 0; i < plan.paletteSize && gray; ++i) {
        const png_color &c = plan.palette[i];
        gray = c.red == c.green && c.green == c.blue;
        bilevel = bilevel && gray && (c.red == 0 || c.red == 255);
    }
    if (bilevel) {
        plan.kind = Kind::Bilevel;
        plan.bitDepth = 1;
    } else if (gray) {
        plan.kind = Kind::Gray;
    } else {
        plan.kind = Kind::Palette;
        plan.bitDepth = plan.paletteSize <= 2 ? 1 : plan.paletteSize <= 4 ? 2 : plan.paletteSize <= 16 ? 4 : 8;
    }
}

void fillRow(const Plan &plan, int y, uchar *out)
{
    const auto *pixels = reinterpret_cast<const quint32 *>(plan.bits + y * plan.stride);
    const int width = plan.width;
    switch (plan.kind) {
    case Kind::Rgb:
        for (int x = 0; x < width; ++x) {
            const quint32 p = pixels[x];
            out[0] = uchar(p >> 16);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p);
            out += 3;
        }
        break;
    case Kind::Rgba:
        for (int x = 0; x < width; ++x) {
            const quint32 p = pixels[x];
            out[0] = uchar(p >> 16);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p);
            out[3] = uchar(p >> 24);
            out += 4;
        }
        break;
    case Kind::Gray:
        for (int x = 0; x < width; ++x)
            out[x] = uchar(pixels[x]);
        break;
    case Kind::Bilevel: {
        std::memset(out, 0, size_t(width + 7) / 8);
        for (int x = 0; x < width; ++x) {
            if (pixels[x] & 0xff)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
        }
        break;
    }
    case Kind::Palette: {
        const uchar *index = plan.indices + size_t(y) * size_t(width);
        if (plan.bitDepth == 8) {
            std::memcpy(out, index, size_t(width));
            break;
        }
        const int depth = plan.bitDepth;
        const int perByte = 8 / depth;
        std::memset(out, 0, size_t(width + perByte - 1) / perByte);
        for (int x = 0; x < width; ++x) {
            const int shift = 8 - depth * (x % perByte + 1);
            out[x / perByte] |= uchar(index[x] << shift);
        }
        break;
    }
    }
}

int bytesPerPixel(const Plan &plan)
{
    return plan.kind == Kind::Gray ? 1 : plan.kind == Kind::Rgb ? 3 : 4;
}

// The row as the Average filter turns it into differences from the mean of each sample's left and
// upper neighbours (the filter-type byte left out).
void averageRow(const uchar *row, const uchar *above, int length, int bpp, uchar *out)
{
    for (int i = 0; i < length; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        out[i] = uchar(row[i] - ((left + above[i]) >> 1));
    }
}

// Bytes deflate makes of `data` (the compressed bytes themselves are thrown away as they come).
qint64 deflatedSize(const std::vector<uchar> &data, const Compression &compression)
{
    z_stream z{};
    if (deflateInit2(&z, compression.level, Z_DEFLATED, 15, 9, compression.strategy) != Z_OK)
        return std::numeric_limits<qint64>::max();
    uchar sink[16384];
    z.next_in = const_cast<uchar *>(data.data());
    z.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = sink;
        z.avail_out = sizeof sink;
        status = deflate(&z, Z_FINISH);
    }
    const qint64 size = qint64(z.total_out);
    deflateEnd(&z);
    return status == Z_STREAM_END ? size : std::numeric_limits<qint64>::max();
}

// Compresses eight bands of rows spread over the picture both ways and keeps the smaller way: about a
// tenth of the work of a whole encode, and right for screenshots with photographs in them as well.
Compression chooseCompression(const Plan &plan)
{
    constexpr int kBands = 8;
    constexpr int kRowsPerBand = 8;
    const int bpp = bytesPerPixel(plan);
    const int length = plan.width * bpp;
    const size_t rowSize = size_t(length) + 16;
    std::vector<uchar> raw, predicted;
    std::vector<uchar> row(rowSize), above(rowSize), filtered(rowSize);
    int nextRow = 0;
    for (int band = 0; band < kBands; ++band) {
        const int first = std::max(nextRow, int(qint64(plan.height) * (2 * band + 1) / (2 * kBands)) - kRowsPerBand / 2);
        const int end = std::min(plan.height, first + kRowsPerBand);
        for (int y = first; y < end; ++y) {
            if (y == 0)
                std::fill(above.begin(), above.end(), uchar(0));
            else
                fillRow(plan, y - 1, above.data());
            fillRow(plan, y, row.data());
            raw.insert(raw.end(), row.begin(), row.begin() + length);
            averageRow(row.data(), above.data(), length, bpp, filtered.data());
            predicted.insert(predicted.end(), filtered.begin(), filtered.begin() + length);
        }
        nextRow = std::max(nextRow, end);
    }
    return deflatedSize(predicted, kPhotoCompression) < deflatedSize(raw, kFlatCompression) ? kPhotoCompression
                                                                                          : kFlatCompression;
}

struct WriteState : ErrorState
{
    QByteArray *out = nullptr;
    bool outOfMemory = false;
};

void writeBytes(png_structp png, png_bytep data, size_t length)
{
    auto *state = static_cast<WriteState *>(png_get_io_ptr(png));
    bool ok = true;
    try {
        state->out->append(reinterpret_cast<const char *>(data), qsizetype(length));
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        state->outOfMemory = true;
        png_error(png, "out of memory");
    }
}

void flushBytes(png_structp)
{
}

class WriteHandle
{
public:
    explicit WriteHandle(WriteState *state)
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, onError, onWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~WriteHandle()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
    WriteHandle(const WriteHandle &) = delete;
    WriteHandle &operator=(const WriteHandle &) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool writeImage(png_structp png, png_infop info, const Plan *plan, const Compression *compression,
                png_uint_32 pixelsPerMetre, uchar *row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    int colourType = PNG_COLOR_TYPE_RGB;
    switch (plan->kind) {
    case Kind::Bilevel:
    case Kind::Gray:
        colourType = PNG_COLOR_TYPE_GRAY;
        break;
    case Kind::Palette:
        colourType = PNG_COLOR_TYPE_PALETTE;
        break;
    case Kind::Rgb:
        colourType = PNG_COLOR_TYPE_RGB;
        break;
    case Kind::Rgba:
        colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    }
    png_set_IHDR(png, info, png_uint_32(plan->width), png_uint_32(plan->height), plan->bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (plan->kind == Kind::Palette) {
        png_set_PLTE(png, info, plan->palette, plan->paletteSize);
        if (!plan->paletteOpaque)
            png_set_tRNS(png, info, plan->paletteAlpha, plan->paletteSize, nullptr);
    }
    if (pixelsPerMetre > 0)
        png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
    png_set_compression_level(png, compression->level);
    png_set_compression_strategy(png, compression->strategy);
    png_set_compression_mem_level(png, 9);
    png_set_compression_buffer_size(png, 1 << 16);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, compression->filters);
    png_write_info(png, info);
    for (int y = 0; y < plan->height; ++y) {
        fillRow(*plan, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

QImage decode(const QByteArray &bytes)
{
    ReadState state;
    state.data = reinterpret_cast<const uchar *>(bytes.constData());
    state.size = size_t(bytes.size());
    ReadHandle handle(&state);
    if (!handle.png || !handle.info)
        fail(QStringLiteral("内存不足，无法打开 PNG 图片"));
    png_set_read_fn(handle.png, &state, readBytes);

    Header header;
    if (!readHeader(handle.png, handle.info, &header))
        failRead(state);
    checkDimensions(header.width, header.height);
    const qint64 rawBytes = qint64(header.height) * ((qint64(header.width) * header.fileBitsPerPixel + 7) / 8);
    if (presentImageData(state.data, state.size) * 1032 + 1024 < rawBytes)
        fail(QStringLiteral("PNG 图片数据不完整"));

    QImage image = allocateImage(int(header.width), int(header.height),
                                 header.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<png_bytep> rows(header.height);
    uchar *bits = image.bits();
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = bits + qsizetype(y) * image.bytesPerLine();
    std::vector<uchar> rawRow(header.lookup || header.directChannels ? size_t(header.width) * 4 + 8 : 0);
    if (!readRows(handle.png, &header, rows.data(), rawRow.data()))
        failRead(state);
    if (header.alpha)
        dropOpaqueAlpha(image);
    return image;
}

QByteArray encode(const QImage &source, const EncodeSettings &settings)
{
    if (source.isNull())
        fail(QStringLiteral("无法把空图片保存为 PNG"));
    QImage image = source;
    const QImage::Format wanted = source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != wanted)
        image = image.convertToFormat(wanted);
    if (image.isNull())
        fail(QStringLiteral("内存不足，无法把图片保存为 PNG"));

    Plan plan;
    std::vector<uchar> indices;
    choose(image, settings, plan, indices);

    QByteArray out;
    out.reserve(qMax<qsizetype>(4096, qsizetype(plan.width) * plan.height / 4));
    WriteState state;
    state.out = &out;
    WriteHandle handle(&state);
    if (!handle.png || !handle.info)
        fail(QStringLiteral("内存不足，无法把图片保存为 PNG"));
    png_set_write_fn(handle.png, &state, writeBytes, flushBytes);
    // Prediction filters do nothing useful for indices and packed pixels.
    const bool samples = plan.bitDepth == 8 && plan.kind != Kind::Palette;
    const Compression compression = !samples ? kFlatCompression
        : settings.compression              ? *settings.compression
                                            : chooseCompression(plan);
    std::vector<uchar> row(size_t(plan.width) * 4 + 16);
    if (!writeImage(handle.png, handle.info, &plan, &compression, settings.pixelsPerMetre, row.data())) {
        if (state.outOfMemory)
            fail(QStringLiteral("内存不足，无法把图片保存为 PNG"));
        fail(QStringLiteral("PNG 编码失败（%1）").arg(QString::fromLatin1(state.message)));
    }
    return out;
}

} // namespace PictureCodec::Png
