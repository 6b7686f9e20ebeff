/*
 * Builds the dashed band around a rectangle as four edges of dash flags, plus the area to repaint
 * around it. One pattern byte is passed by reference from edge to edge, so the dashes run on
 * around the corners without restarting.
 */
#include "capture/forms/MarchingAnts.h"

#include <algorithm>
#include <cstdlib>

namespace MarchingAnts {

std::uint8_t NextPhase(std::uint8_t phase)
{
    phase = std::uint8_t(phase >> 2);
    return phase == 0 ? InitialPhase : phase;
}

namespace {

Edge walk(const QPoint &from, const QPoint &to, std::uint8_t &pattern)
{
    Edge edge;
    edge.start = from;
    const QPoint delta = to - from;
    edge.step = QPoint(delta.x() > 0 ? 1 : (delta.x() < 0 ? -1 : 0), delta.y() > 0 ? 1 : (delta.y() < 0 ? -1 : 0));
    const int length = std::max(std::abs(delta.x()), std::abs(delta.y()));
    edge.dash.resize(length);
    for (int i = 0; i < length; ++i) {
        // From phase 128, the first shift overflows to 0 and becomes 1. The values 1, 2, 4, 8 and
        // 16 are then gaps, and 32, 64 and 128 are dashes: five gaps, then three dashes.
        pattern = std::uint8_t(pattern << 1);
        if (pattern == 0)
            pattern = 1;
        edge.dash[i] = (pattern & 0xE0) != 0;
    }
    return edge;
}

} // namespace

QList<Edge> Edges(int x1, int y1, int x2, int y2, std::uint8_t phase)
{
    std::uint8_t pattern = phase;
    const QPoint corners[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    QList<Edge> edges;
    for (int i = 0; i < 4; ++i) {
        Edge edge = walk(corners[i], corners[i + 1], pattern);
        if (edge.length() > 0)
            edges.append(std::move(edge));
    }
    return edges;
}

QRegion Ring(int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // The strips are three pixels thick, centred on the band's lines: corners at x 10 and 20 give
    // columns 9 to 21.
    const int width = right - left + 3, height = bottom - top + 3;
    QRegion ring;
    ring += QRect(left - 1, top - 1, width, 3);
    ring += QRect(left - 1, bottom - 1, width, 3);
    ring += QRect(left - 1, top - 1, 3, height);
    ring += QRect(right - 1, top - 1, 3, height);
    return ring;
}

} // namespace MarchingAnts
