#include "platform/codec/PngCodec.h"

#include "platform/codec/CodecSupport.h"
#include "platform/codec/Deflater.h"

#include <png.h>

#include <QByteArrayView>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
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
    // 16-bit samples or the seven passes of an interlaced file: up to twice the work per pixel.
    bool costly = false;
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
    header->costly = depth == 16 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;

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

int channels(const Plan &plan)
{
    return plan.kind == Kind::Rgb ? 3 : plan.kind == Kind::Rgba ? 4 : 1;
}

qsizetype rowBytes(const Plan &plan)
{
    return (qsizetype(plan.width) * channels(plan) * plan.bitDepth + 7) / 8;
}

// The five ways PNG predicts a byte from its left, upper and upper-left neighbours.
enum Filter : uchar { None, Sub, Up, Average, Paeth, FilterCount };

inline int paethPredictor(int left, int above, int aboveLeft)
{
    const int toLeft = std::abs(above - aboveLeft);
    const int toAbove = std::abs(left - aboveLeft);
    const int toAboveLeft = std::abs(left + above - 2 * aboveLeft);
    return toLeft <= toAbove && toLeft <= toAboveLeft ? left : toAbove <= toAboveLeft ? above : aboveLeft;
}

void filterRow(Filter filter, const uchar *row, const uchar *above, qsizetype length, int bpp, uchar *out)
{
    const qsizetype head = std::min<qsizetype>(bpp, length);
    switch (filter) {
    case None:
    case FilterCount:
        std::memcpy(out, row, size_t(length));
        break;
    case Sub:
        std::memcpy(out, row, size_t(head));
        for (qsizetype i = bpp; i < length; ++i)
            out[i] = uchar(row[i] - row[i - bpp]);
        break;
    case Up:
        for (qsizetype i = 0; i < length; ++i)
            out[i] = uchar(row[i] - above[i]);
        break;
    case Average:
        for (qsizetype i = 0; i < head; ++i)
            out[i] = uchar(row[i] - (above[i] >> 1));
        for (qsizetype i = bpp; i < length; ++i)
            out[i] = uchar(row[i] - ((row[i - bpp] + above[i]) >> 1));
        break;
    case Paeth:
        for (qsizetype i = 0; i < head; ++i)
            out[i] = uchar(row[i] - above[i]);
        for (qsizetype i = bpp; i < length; ++i)
            out[i] = uchar(row[i] - paethPredictor(row[i - bpp], above[i], above[i - bpp]));
        break;
    }
}

// The filtered bytes taken as signed and summed up: the closer the prediction, the smaller the sum, and
// the better deflate does. The measure PNG writers commonly pick a filter for each row by.
quint64 predictionCost(const uchar *filtered, qsizetype length)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < length; ++i)
        sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
    return sum;
}

// Rows of the plan as PNG stores them: a filter-type byte, then the row as that filter predicts it. With
// adaptive filters each row takes the filter that predicts it best; without, rows are stored raw.
class RowFilter
{
public:
    RowFilter(const Plan &plan, bool adaptive)
        : m_plan(plan)
        , m_adaptive(adaptive)
        , m_length(rowBytes(plan))
        , m_bpp(std::max(1, channels(plan) * plan.bitDepth / 8))
        , m_row(adaptive ? size_t(m_length) : 0)
        , m_above(adaptive ? size_t(m_length) : 0)
        , m_trial(adaptive ? size_t(m_length) * FilterCount : 0)
    {
    }

    qsizetype filteredRowBytes() const { return m_length + 1; }

    // Rows [first, last) into `out`, filteredRowBytes() each.
    void rows(int first, int last, uchar *out)
    {
        if (m_adaptive) {
            if (first > 0)
                fillRow(m_plan, first - 1, m_above.data());
            else
                std::fill(m_above.begin(), m_above.end(), uchar(0));
        }
        for (int y = first; y < last; ++y, out += filteredRowBytes()) {
            if (!m_adaptive) {
                out[0] = None;
                fillRow(m_plan, y, out + 1);
                continue;
            }
            fillRow(m_plan, y, m_row.data());
            out[0] = filterBest(out + 1);
            std::swap(m_row, m_above);
        }
    }

private:
    Filter filterBest(uchar *out)
    {
        Filter best = None;
        quint64 bestCost = std::numeric_limits<quint64>::max();
        for (int f = None; f < FilterCount; ++f) {
            uchar *trial = m_trial.data() + size_t(m_length) * size_t(f);
            filterRow(Filter(f), m_row.data(), m_above.data(), m_length, m_bpp, trial);
            const quint64 cost = predictionCost(trial, m_length);
            if (cost < bestCost) {
                bestCost = cost;
                best = Filter(f);
            }
        }
        std::memcpy(out, m_trial.data() + size_t(m_length) * size_t(best), size_t(m_length));
        return best;
    }

    const Plan &m_plan;
    const bool m_adaptive;
    const qsizetype m_length;
    const int m_bpp;
    std::vector<uchar> m_row;
    std::vector<uchar> m_above;
    std::vector<uchar> m_trial;
};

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

// Compresses eight bands of rows spread over the picture both ways, quickly, and keeps the way that gave
// fewer bytes: about a tenth of the work of a whole encode, and right for screenshots with photographs
// in them as well.
Compression chooseCompression(const Plan &plan)
{
    constexpr int kBands = 8;
    constexpr int kRowsPerBand = 8;
    RowFilter raw(plan, false);
    RowFilter predicted(plan, true);
    std::vector<uchar> rawRows, predictedRows;
    int nextRow = 0;
    for (int band = 0; band < kBands; ++band) {
        const int first = std::max(nextRow, int(qint64(plan.height) * (2 * band + 1) / (2 * kBands)) - kRowsPerBand / 2);
        const int end = std::min(plan.height, first + kRowsPerBand);
        if (end <= first)
            continue;
        const size_t bytes = size_t(end - first) * size_t(raw.filteredRowBytes());
        rawRows.resize(rawRows.size() + bytes);
        raw.rows(first, end, rawRows.data() + rawRows.size() - bytes);
        predictedRows.resize(predictedRows.size() + bytes);
        predicted.rows(first, end, predictedRows.data() + predictedRows.size() - bytes);
        nextRow = end;
    }
    return deflatedSize(predictedRows, kFlatCompression) < deflatedSize(rawRows, kFlatCompression) ? kPhotoCompression
                                                                                                  : kFlatCompression;
}

// Runs work(i) for every i in [0, count) on `threads` threads, the calling one among them; what a call
// raises stops the others and is raised here.
template<typename Work>
void forEachBand(int count, int threads, const Work &work)
{
    std::atomic<int> next{0};
    std::mutex mutex;
    std::exception_ptr failure;
    const auto loop = [&] {
        try {
            for (int i = next++; i < count; i = next++)
                work(i);
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
            next = count;
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (int t = 1; t < std::min(threads, count); ++t)
                helpers.emplace_back(loop);
        } catch (const std::system_error &) {
            // Fewer threads than hoped for: the ones there are do the work.
        }
        loop();
    }
    if (failure)
        std::rethrow_exception(failure);
}

struct DeflatedBand
{
    QByteArray bytes;
    uLong adler = 1;
    qsizetype length = 0;
};

// The picture's zlib stream as bands of rows deflated one by one, on several threads. Each band is primed
// with the 32 KB of filtered rows before it, so hardly a byte is lost at the seams; the cut depends on the
// picture alone, so the file is the same whatever number of threads writes it.
std::vector<DeflatedBand> deflateRows(const Plan &plan, const Compression &compression, int threads)
{
    constexpr qsizetype kBandBytes = 256 * 1024;
    const qsizetype filtered = rowBytes(plan) + 1;
    const int rowsPerBand = int(std::clamp<qsizetype>(kBandBytes / filtered, 1, plan.height));
    const int bands = (plan.height + rowsPerBand - 1) / rowsPerBand;
    const int windowRows = int(std::min<qsizetype>((Deflater::Window + filtered - 1) / filtered, plan.height));

    std::vector<DeflatedBand> out(static_cast<size_t>(bands));
    forEachBand(bands, threads, [&](int band) {
        const int first = band * rowsPerBand;
        const int last = std::min(plan.height, first + rowsPerBand);
        const int from = std::max(0, first - windowRows);
        std::vector<uchar> rows(size_t(last - from) * size_t(filtered));
        RowFilter(plan, compression.adaptiveFilters).rows(from, last, rows.data());
        const qsizetype before = qsizetype(first - from) * filtered;
        DeflatedBand &result = out[size_t(band)];
        result.length = qsizetype(rows.size()) - before;
        result.bytes = Deflater(compression.level, compression.strategy)
                           .deflate(rows.data(), before, rows.data() + before, result.length, band == bands - 1);
        result.adler = adler32_z(adler32_z(0, nullptr, 0), rows.data() + before, size_t(result.length));
    });
    return out;
}

void appendBe32(QByteArray &out, quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char *type, std::initializer_list<QByteArrayView> parts)
{
    qsizetype length = 0;
    for (QByteArrayView part : parts)
        length += part.size();
    appendBe32(out, quint32(length));
    out.append(type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    for (QByteArrayView part : parts) {
        // An empty piece may have no data at all, and zlib starts the sum afresh for a null pointer.
        if (part.isEmpty())
            continue;
        out.append(part);
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(part.data()), size_t(part.size()));
    }
    appendBe32(out, quint32(crc));
}

QByteArray writePng(const Plan &plan, const Compression &compression, quint32 pixelsPerMetre, int threads)
{
    const std::vector<DeflatedBand> bands = deflateRows(plan, compression, threads);

    int colourType = 2;
    switch (plan.kind) {
    case Kind::Bilevel:
    case Kind::Gray:
        colourType = 0;
        break;
    case Kind::Palette:
        colourType = 3;
        break;
    case Kind::Rgb:
        colourType = 2;
        break;
    case Kind::Rgba:
        colourType = 6;
        break;
    }
    qsizetype total = 1024 + plan.paletteSize * 4;
    for (const DeflatedBand &band : bands)
        total += band.bytes.size() + 12;
    QByteArray out;
    out.reserve(total);
    out.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBe32(header, quint32(plan.width));
    appendBe32(header, quint32(plan.height));
    const char layout[] = {char(plan.bitDepth), char(colourType), 0, 0, 0};
    header.append(layout, 5);
    appendChunk(out, "IHDR", {header});
    if (plan.kind == Kind::Palette) {
        appendChunk(out, "PLTE", {QByteArrayView(reinterpret_cast<const char *>(plan.palette), plan.paletteSize * 3)});
        if (!plan.paletteOpaque)
            appendChunk(out, "tRNS", {QByteArrayView(reinterpret_cast<const char *>(plan.paletteAlpha), plan.paletteSize)});
    }
    if (pixelsPerMetre > 0) {
        QByteArray density;
        appendBe32(density, pixelsPerMetre);
        appendBe32(density, pixelsPerMetre);
        density.append(char(1)); // per metre
        appendChunk(out, "pHYs", {density});
    }

    // The zlib stream: its header, the bands one after another, and the checksum of all they hold.
    const int levelHint = compression.level <= 1 ? 0 : compression.level <= 5 ? 1 : compression.level == 6 ? 2 : 3;
    const int flags = levelHint << 6;
    const char zlibHeader[] = {char(0x78), char(flags + 31 - (0x78 * 256 + flags) % 31)};
    uLong adler = adler32_z(0, nullptr, 0);
    for (size_t i = 0; i < bands.size(); ++i) {
        const DeflatedBand &band = bands[i];
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
        QByteArray checksum;
        if (i + 1 == bands.size())
            appendBe32(checksum, quint32(adler));
        appendChunk(out, "IDAT", {i == 0 ? QByteArrayView(zlibHeader, 2) : QByteArrayView(), band.bytes, checksum});
    }
    appendChunk(out, "IEND", {});
    return out;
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
    const qint64 imageData = presentImageData(state.data, state.size);
    if (imageData * 1032 + 1024 < rawBytes)
        fail(QStringLiteral("PNG 图片数据不完整"));
    // What the program and the common writers store, 8-bit rows one after another, may take the largest
    // picture we decode. 16-bit and interlaced files come from cameras, scanners and old web pages, never
    // near that size with so little in them: beyond the free share, their data must come with a file
    // large enough, so that a few hundred KB never keep the reader busy for a second. Only image data
    // counts: other chunks are skipped at no cost.
    if (header.costly)
        checkWorkingMemory(header.width, header.height, rawBytes, imageData);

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

    const CoreShare cores;
    Plan plan;
    std::vector<uchar> indices;
    choose(image, settings, plan, indices);
    // Prediction filters do nothing useful for indices and packed pixels.
    const bool samples = plan.bitDepth == 8 && plan.kind != Kind::Palette;
    const Compression compression = !samples ? kFlatCompression
        : settings.compression              ? *settings.compression
                                            : chooseCompression(plan);
    const int threads = settings.threads > 0 ? settings.threads : cores.threads();
    return writePng(plan, compression, settings.pixelsPerMetre, threads);
}

} // namespace PictureCodec::Png
