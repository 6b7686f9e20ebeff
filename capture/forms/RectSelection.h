#pragma once

#include "capture/forms/MarchingAnts.h"
#include "capture/forms/SelectionGeometry.h"

#include <QPoint>
#include <QRegion>
#include <QSize>

#include <cstdint>

// What the rectangle form knows of the selection, apart from any widget: the anchor corner (X1, Y1)
// where a button went down, the moving corner (X2, Y2) under the pointer, the rectangle as the form
// reports it, and the band's phase. Positions are device pixels relative to the monitor's corner.
class RectSelection
{
public:
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    // While dragging: left and top = the anchor as pressed, right and bottom = the pointer's last
    // position. After Release: the captured rectangle, normalised and on the monitor.
    SelectionRect fRect;
    std::uint8_t Phase = MarchingAnts::InitialPhase;

    // A button went down: the rectangle starts anew there.
    void Press(const QPoint &p);
    // The pointer moved with the left button held: the moving corner follows.
    void MoveTo(const QPoint &p);
    // An arrow key: both corners move, so the rectangle keeps its size.
    void Nudge(int dx, int dy);
    // The timer: the dashes march on.
    void Tick() { Phase = MarchingAnts::NextPhase(Phase); }
    // The left button came up (or Enter): the rectangle of the two corners, cut to the monitor.
    SelectionRect Release(const QSize &monitorSize);

    // The rectangle that the band frames, corner as dragged: the anchor (moved along by the arrow keys,
    // which fRect's left and top are not) and the moving corner. Its size is what a release captures.
    SelectionRect Band() const { return {X1, Y1, X2, Y2}; }
    bool BandVisible() const { return X1 != X2 || Y1 != Y2; }
    QList<MarchingAnts::Edge> Edges() const { return MarchingAnts::Edges(X1, Y1, X2, Y2, Phase); }
    // The area under the band; empty while the band is not visible.
    QRegion Ring() const;
};
