#include "capture/FrameOverlap.h"

#include "capture/ScrollMarkers.h"

#include <QImage>

#include <cstring>

namespace {

constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ull;

inline quint64 mix(quint64 hash, quint64 word)
{
    // A bijection of the hash for each word, so two lines that differ in a single word never collide.
    const quint64 h = (hash ^ word) * Multiplier;
    return (h << 29) | (h >> 35);
}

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

QList<quint64> columnHashes(const QImage &image)
{
    const MarkerSpan rows = MarkerSearchSpan(image.height(), 0);
    const int width = image.width();
    QList<quint64> hashes(width, 1);
    quint64 *h = hashes.data();
    // Row by row, two rows packed into one word, so the picture is read in the order it lies in memory.
    int y = rows.first;
    for (; y + 1 <= rows.last; y += 2) {
        const auto *r0 = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        const auto *r1 = reinterpret_cast<const quint32 *>(image.constScanLine(y + 1));
        for (int x = 0; x < width; ++x)
            h[x] = mix(h[x], r0[x] | (quint64(r1[x]) << 32));
    }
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
