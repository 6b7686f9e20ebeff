#include "editing/imageops/Threshold.h"

#include "editing/imageops/Parallel.h"

#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace ImageOps {

namespace {

// The hot loops come in a plain and an AVX2 build; the loader picks the one the processor can run.
#define ZORVENT_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

// 77·255 + 150·255 + 29·255 < 65536: the weighted sum fits 16 bits, which vector units multiply fastest.
ZORVENT_VECTOR_CLONES void grayRow(const uint32_t *in, uchar *out, int width)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        const uint16_t sum = uint16_t(uint16_t((p >> 16) & 0xff) * 77 + uint16_t((p >> 8) & 0xff) * 150
                                      + uint16_t(p & 0xff) * 29);
        out[x] = uchar(sum >> 8);
    }
}

ZORVENT_VECTOR_CLONES void slideColumns(int32_t *columns, const uchar *in, const uchar *out, int width)
{
    for (int x = 0; x < width; ++x)
        columns[x] += int32_t(in[x]) - int32_t(out[x]);
}

ZORVENT_VECTOR_CLONES void addColumns(int32_t *columns, const uchar *row, int sign, int width)
{
    for (int x = 0; x < width; ++x)
        columns[x] += sign * int32_t(row[x]);
}

// pre[x + 1] = col[0] + ... + col[x], pre[0] = 0. One add after another is slow: four sums at a time are
// formed in a vector register by adding it to itself shifted by one and by two lanes, and the total so far
// carried into the next four.
void runningSums(const int32_t *col, int32_t *pre, int width)
{
    pre[0] = 0;
    int x = 0;
#ifdef __SSE2__
    __m128i carry = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(col + x));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pre + x + 1), _mm_add_epi32(v, carry));
        carry = _mm_add_epi32(carry, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    for (; x < width; ++x)
        pre[x + 1] = pre[x] + col[x];
}

// Pixels [first, last) of a row whose windows are whole across: n is the same for all of them. `Pixel`
// is uint32_t for a black-and-white RGB32 picture, uchar for the 0/1 bytes of a 1-bit mask's row. Inlined
// into one clone per pixel type below: clang clones no templates.
template<typename Pixel>
[[gnu::always_inline]] inline void thresholdInsideOf(const uchar *gray, const int32_t *prefix, Pixel *out, int first,
                                                     int last, int r, int32_t c, int32_t n, Pixel black, Pixel white)
{
    for (int x = first; x < last; ++x) {
        const int32_t sum = prefix[x + r + 1] - prefix[x - r];
        out[x] = (int32_t(gray[x]) + c) * n <= sum ? black : white;
    }
}

ZORVENT_VECTOR_CLONES void thresholdInside(const uchar *gray, const int32_t *prefix, uint32_t *out, int first, int last,
                                           int r, int32_t c, int32_t n, uint32_t black, uint32_t white)
{
    thresholdInsideOf(gray, prefix, out, first, last, r, c, n, black, white);
}

ZORVENT_VECTOR_CLONES void thresholdInside(const uchar *gray, const int32_t *prefix, uchar *out, int first, int last,
                                           int r, int32_t c, int32_t n, uchar black, uchar white)
{
    thresholdInsideOf(gray, prefix, out, first, last, r, c, n, black, white);
}

// A row of 0/1 bytes as Format_Mono bits, the leftmost pixel in the most significant bit. Eight bytes of 0
// or 1 become one byte in a single multiply: byte k lands on bit 63 − k, and no two products overlap, so
// nothing carries. The bits after the last pixel are 0, so that whole words can be read.
void packRow(const uchar *in, uchar *out, int width, int bytesPerLine)
{
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) {
        uint64_t eight;
        std::memcpy(&eight, in + 8 * i, 8);
        out[i] = uchar((qFromLittleEndian(eight) * 0x8040201008040201ull) >> 56);
    }
    std::memset(out + whole, 0, size_t(bytesPerLine - whole));
    for (int x = whole * 8; x < width; ++x)
        out[whole] |= uchar(in[x] << (7 - (x & 7)));
}

QImage asRgb32(const QImage &image)
{
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage toGray8(const QImage &image, int threads)
{
    if (image.isNull())
        return QImage();
    const QImage source = asRgb32(image);
    QImage gray(source.size(), QImage::Format_Grayscale8);
    const int width = source.width();
    forEachRowBand(source.height(), threads, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            grayRow(reinterpret_cast<const uint32_t *>(source.constScanLine(y)), gray.scanLine(y), width);
    });
    return gray;
}

namespace {

// `Pixel` as stored in `format`; for Format_Mono each row is thresholded into bytes of 0 and 1 first and
// packed afterwards.
template<typename Pixel>
QImage threshold(const QImage &image, int winSize, int offset, int threads, QImage::Format format, Pixel black,
                 Pixel white)
{
    constexpr bool Packed = std::is_same_v<Pixel, uchar>;
    if (image.isNull())
        return QImage();
    const int r = std::clamp(winSize, 1, 100);
    const int c = std::clamp(offset, 1, 100);
    const QImage gray = toGray8(image, threads);
    const int width = gray.width();
    const int height = gray.height();
    QImage result(gray.size(), format);
    if constexpr (Packed)
        result.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});

    // Each band keeps the column sums of the rows in its window and slides them down row by row; a row's
    // window sums then come from the running sum along the row. Every sum is at most 201² · 255, so 32
    // bits hold them at any picture size. black iff g·n ≤ S − c·n, that is (g + c)·n ≤ S.
    forEachRowBand(height, threads, [&](int first, int last) {
        std::vector<int32_t> columns(size_t(width), 0);
        std::vector<int32_t> prefix(size_t(width) + 1, 0);
        int32_t *col = columns.data();
        int32_t *pre = prefix.data();
        std::vector<Pixel> bytes(Packed ? size_t(width) : 0);
        int top = std::max(0, first - r);
        int bottom = std::min(height - 1, first + r); // rows [top, bottom] are in the column sums
        for (int y = top; y <= bottom; ++y)
            addColumns(col, gray.constScanLine(y), 1, width);

        for (int y = first; y < last; ++y) {
            const int wantTop = std::max(0, y - r);
            const int wantBottom = std::min(height - 1, y + r);
            if (wantBottom > bottom && wantTop > top) {
                // The usual step: one row comes in at the bottom as one leaves at the top.
                const uchar *in = gray.constScanLine(++bottom);
                slideColumns(col, in, gray.constScanLine(top++), width);
            }
            while (bottom < wantBottom)
                addColumns(col, gray.constScanLine(++bottom), 1, width);
            while (top < wantTop)
                addColumns(col, gray.constScanLine(top++), -1, width);
            const int32_t rowsIn = bottom - top + 1;

            runningSums(col, pre, width);
            const uchar *g = gray.constScanLine(y);
            Pixel *out = Packed ? bytes.data() : reinterpret_cast<Pixel *>(result.scanLine(y));
            const auto edgePixel = [&](int x) {
                const int left = std::max(0, x - r);
                const int right = std::min(width, x + r + 1);
                const int32_t n = int32_t(right - left) * rowsIn;
                out[x] = (int32_t(g[x]) + c) * n <= pre[right] - pre[left] ? black : white;
            };
            // Inside, the window is whole across and n is the same for every pixel.
            const int innerFirst = std::min(r, width);
            const int innerLast = std::max(innerFirst, width - r); // exclusive
            for (int x = 0; x < innerFirst; ++x)
                edgePixel(x);
            thresholdInside(g, pre, out, innerFirst, innerLast, r, c, int32_t(2 * r + 1) * rowsIn, black, white);
            for (int x = innerLast; x < width; ++x)
                edgePixel(x);
            if constexpr (Packed)
                packRow(out, result.scanLine(y), width, int(result.bytesPerLine()));
        }
    });
    return result;
}

} // namespace

QImage blankOut(const QImage &image, int winSize, int offset, int threads)
{
    return threshold<uint32_t>(image, winSize, offset, threads, QImage::Format_RGB32, 0xff000000u, 0xffffffffu);
}

QImage inkMask(const QImage &image, int winSize, int offset, int threads)
{
    return threshold<uchar>(image, winSize, offset, threads, QImage::Format_Mono, 1, 0);
}

} // namespace ImageOps
