#include "capture/scrolling/FrameOverlap.h"

#include "capture/scrolling/ScrollMarkers.h"

#include <QImage>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ull;

inline quint64 mix(quint64 hash, quint64 word)
{
    // A bijection of the hash for each word, so two lines that differ in a single word never collide.
    const quint64 h = (hash ^ word) * Multiplier;
    return (h << 29) | (h >> 35);
}

#ifdef __SSE2__
// mix() on two hashes at once. SSE2 has no 64-bit multiply: the product is put together from three
// 32-bit ones (the high halves' product falls off the top).
inline __m128i mixPair(__m128i hash, __m128i words)
{
    const __m128i low = _mm_set1_epi64x(qint64(Multiplier & 0xFFFFFFFFu));
    const __m128i high = _mm_set1_epi64x(qint64(Multiplier >> 32));
    const __m128i h = _mm_xor_si128(hash, words);
    const __m128i cross = _mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(h, 32), low), _mm_mul_epu32(h, high));
    const __m128i product = _mm_add_epi64(_mm_mul_epu32(h, low), _mm_slli_epi64(cross, 32));
    return _mm_or_si128(_mm_slli_epi64(product, 29), _mm_srli_epi64(product, 35));
}
#endif

inline quint64 load64(const uchar *p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Four independent lanes keep the multiplier busy; the lanes meet at the end.
quint64 hashBytes(const uchar *data, qsizetype size)
{
    quint64 a = 1, b = 2, c = 3, d = 4;
    qsizetype i = 0;
    for (; i + 32 <= size; i += 32) {
        a = mix(a, load64(data + i));
        b = mix(b, load64(data + i + 8));
        c = mix(c, load64(data + i + 16));
        d = mix(d, load64(data + i + 24));
    }
    for (; i + 8 <= size; i += 8)
        a = mix(a, load64(data + i));
    if (i < size) {
        quint64 rest = 0;
        std::memcpy(&rest, data + i, size_t(size - i));
        b = mix(b, rest);
    }
    return mix(mix(mix(a, b), c), d);
}

QImage asRgb32(const QImage &frame)
{
    if (frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32)
        return frame;
    return frame.convertToFormat(QImage::Format_RGB32);
}

QList<quint64> rowHashes(const QImage &image)
{
    const MarkerSpan columns = MarkerSearchSpan(image.width(), 0);
    const qsizetype offset = qsizetype(columns.first) * 4;
    const qsizetype bytes = qsizetype(columns.last - columns.first + 1) * 4;
    QList<quint64> hashes(image.height());
    for (int y = 0; y < image.height(); ++y)
        hashes[y] = hashBytes(image.constScanLine(y) + offset, bytes);
    return hashes;
}

// Mixes the word r0[x] | r1[x] << 32 into h[x] for every column x.
void mixTwoRows(quint64 *h, const quint32 *r0, const quint32 *r1, int width)
{
    int x = 0;
#ifdef __SSE2__
    // The vector unit and the integer multiplier work side by side: of every eight columns, four are
    // mixed in vector registers and four in general ones. Either unit alone (the compiler puts the
    // plain loop in vector registers only) takes a third to a half longer.
    for (; x + 8 <= width; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r0 + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r1 + x));
        auto *pair = reinterpret_cast<__m128i *>(h + x);
        _mm_storeu_si128(pair, mixPair(_mm_loadu_si128(pair), _mm_unpacklo_epi32(a, b)));
        _mm_storeu_si128(pair + 1, mixPair(_mm_loadu_si128(pair + 1), _mm_unpackhi_epi32(a, b)));
        for (int i = x + 4; i < x + 8; ++i)
            h[i] = mix(h[i], r0[i] | (quint64(r1[i]) << 32));
    }
#endif
    for (; x < width; ++x)
        h[x] = mix(h[x], r0[x] | (quint64(r1[x]) << 32));
}

QList<quint64> columnHashes(const QImage &image)
{
    const MarkerSpan rows = MarkerSearchSpan(image.height(), 0);
    const int width = image.width();
    QList<quint64> hashes(width, 1);
    quint64 *h = hashes.data();
    // Row by row, two rows packed into one word, so the picture is read in the order it lies in memory.
    int y = rows.first;
    for (; y + 1 <= rows.last; y += 2)
        mixTwoRows(h, reinterpret_cast<const quint32 *>(image.constScanLine(y)),
                   reinterpret_cast<const quint32 *>(image.constScanLine(y + 1)), width);
    if (y <= rows.last) {
        const auto *r0 = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            h[x] = mix(h[x], r0[x]);
    }
    return hashes;
}

// For each line of [from, to): where the run of equal lines that it belongs to ends.
QList<int> runEnds(const QList<quint64> &lines, int from, int to)
{
    QList<int> ends(lines.size(), to);
    for (int i = to - 2; i >= from; --i)
        ends[i] = lines[i] == lines[i + 1] ? ends[i + 1] : i + 1;
    return ends;
}

} // namespace

QList<quint64> LineHashes(const QImage &frame, ScrollAxis axis)
{
    if (frame.isNull())
        return {};
    const QImage image = asRgb32(frame);
    return axis == ScrollAxis::Vertical ? rowHashes(image) : columnHashes(image);
}

FrameOverlap FindFrameOverlap(const QList<quint64> &before, const QList<quint64> &after, int preferredShift)
{
    FrameOverlap result;
    const int n = int(qMin(before.size(), after.size()));
    while (result.head < n && before[result.head] == after[result.head])
        ++result.head;
    if (result.head == n) {
        result.kind = FrameOverlap::Kind::Unchanged;
        return result;
    }
    while (before[n - 1 - result.tail] == after[n - 1 - result.tail])
        ++result.tail;

    // Only the lines between the parts that stayed in place scroll: after[lo + i] shows what
    // before[lo + i + shift] showed.
    const int lo = result.head;
    const int hi = n - result.tail;
    const QList<int> beforeRuns = runEnds(before, lo, hi);
    const QList<int> afterRuns = runEnds(after, lo, hi);

    // Compared run by run rather than line by line, so long stretches of one colour cost little.
    const auto matches = [&](int shift) {
        for (int i = lo; i < hi - shift;) {
            const int j = i + shift;
            if (after[i] != before[j])
                return false;
            const int length = qMin(afterRuns[i], hi - shift) - i;
            if (beforeRuns[j] - j < length)
                return false;
            i += length;
        }
        return true;
    };
    const auto holdsTwoLines = [&](int shift) { return afterRuns[lo] < hi - shift; };

    result.kind = FrameOverlap::Kind::Shifted;
    if (preferredShift > 0 && preferredShift < hi - lo && matches(preferredShift)) {
        result.shift = preferredShift;
        return result;
    }
    for (int shift = 1; shift < hi - lo; ++shift) {
        if (holdsTwoLines(shift) && matches(shift)) {
            result.shift = shift;
            return result;
        }
    }
    result.kind = FrameOverlap::Kind::Unmatched;
    return result;
}
