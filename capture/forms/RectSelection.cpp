/*
 * Keeps the selection's two corners and its reported rectangle in step with the pointer, the arrow
 * keys and the release.
 */
#include "capture/forms/RectSelection.h"

void RectSelection::Press(const QPoint &p)
{
    X1 = X2 = p.x();
    Y1 = Y2 = p.y();
    fRect = {p.x(), p.y(), p.x(), p.y()};
}

void RectSelection::MoveTo(const QPoint &p)
{
    X2 = p.x();
    Y2 = p.y();
    fRect.Right = p.x();
    fRect.Bottom = p.y();
}

void RectSelection::Nudge(int dx, int dy)
{
    // fRect is left as it was here; Release rebuilds it from the corners.
    X1 += dx;
    X2 += dx;
    Y1 += dy;
    Y2 += dy;
}

SelectionRect RectSelection::Release(const QSize &monitorSize)
{
    fRect = ClipToMonitor(OrderedRect(X1, Y1, X2, Y2), monitorSize);
    return fRect;
}

QRegion RectSelection::Ring() const
{
    return BandVisible() ? MarchingAnts::Ring(X1, Y1, X2, Y2) : QRegion();
}
