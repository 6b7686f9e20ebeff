#pragma once

#include <QList>
#include <QPoint>
#include <QRegion>
#include <QVector>

#include <cstdint>

// The dashed band that frames a selection. Its dashes march: every tick of the form's timer moves them
// two pixels on in the direction in which the band is walked.
//
// The band is walked along the four edges (X1,Y1)->(X2,Y1)->(X2,Y2)->(X1,Y2)->(X1,Y1), each edge from its
// first point up to but not including its last one. A pattern byte, starting at the phase, is shifted one
// bit left for every pixel (0 becomes 1); the pixel is a dash while the bit stands in the three high
// places. So three dash pixels follow five gap pixels along the whole band.
namespace MarchingAnts {

constexpr std::uint8_t InitialPhase = 128;

// The phase after one tick: 128, 32, 8, 2, 128, ...
std::uint8_t NextPhase(std::uint8_t phase);

// One edge of the band: `length` pixels from `start` in steps of `step` (one of (±1, 0) and (0, ±1)),
// with `dash[i]` telling whether pixel i is a dash or a gap.
struct Edge
{
    QPoint start;
    QPoint step;
    QVector<bool> dash;

    int length() const { return int(dash.size()); }
    QPoint point(int i) const { return start + step * i; }
};

// The edges in walking order; edges of no length are left out, so a band whose corners coincide has none.
// Where edges overlap (a band of zero width), later pixels are drawn over earlier ones.
QList<Edge> Edges(int x1, int y1, int x2, int y2, std::uint8_t phase);

// The area that holds the band (and a pixel around it): what has to be painted again when the band
// moves or its dashes march.
QRegion Ring(int x1, int y1, int x2, int y2);

} // namespace MarchingAnts
