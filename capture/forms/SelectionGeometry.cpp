/*
 * Stateless geometry helpers for the selection forms. They put a dragged rectangle's corners in
 * order, cut it to a monitor, and format and place the size read-out. Every rectangle is a
 * SelectionRect, whose right and bottom lie just past the last pixel.
 */
#include "capture/forms/SelectionGeometry.h"

#include <algorithm>
#include <cstdlib>

SelectionRect OrderedRect(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

SelectionRect ClipToMonitor(const SelectionRect &rect, const QSize &monitorSize)
{
    // Each edge is clamped to [0, size] on its own, so a rectangle wholly off the monitor
    // collapses to zero width or height. For example, Left 1930 and Right 2000 on a 1920-wide
    // monitor both become 1920.
    SelectionRect clipped{std::clamp(rect.Left, 0, monitorSize.width()), std::clamp(rect.Top, 0, monitorSize.height()),
                     std::clamp(rect.Right, 0, monitorSize.width()), std::clamp(rect.Bottom, 0, monitorSize.height())};
    return clipped;
}

QString SizeHintText(int a, int b)
{
    return QStringLiteral("%1 x %2 pixels").arg(a).arg(b);
}

std::optional<QPoint> SizeHintPosition(const SelectionRect &dragRect, const QPoint &pointer, const QSize &formSize,
                                       const QSize &textSize)
{
    const int w = textSize.width();
    const int h = textSize.height();
    // abs() makes a pointer far to the left of or above the form count as near an edge too. For
    // example, with a form 1920 wide and text 90 wide, a pointer beyond x = 1822 (1920 - 90 - 8)
    // hides the read-out.
    if (std::abs(pointer.x()) > formSize.width() - w - 8 || std::abs(pointer.y()) > formSize.height() - 2 * h)
        return std::nullopt;
    // max() picks the lower-right corner whichever way the drag went, and the read-out sits h + 2
    // below it.
    return QPoint(std::max(dragRect.Left, dragRect.Right), std::max(dragRect.Top, dragRect.Bottom) + h + 2);
}
