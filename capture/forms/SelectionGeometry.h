#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// A rectangle as the selection forms keep it: right and bottom lie just past the last pixel, so a
// rectangle of one pixel is (x, y, x + 1, y + 1). While the user drags, left and top hold the anchor and
// may lie beyond right and bottom. (QRect counts its right and bottom edges in, which is off by one here.)
struct SelectionRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    // Empty unless at least one pixel wide and one pixel high.
    bool isEmpty() const { return width() <= 0 || height() <= 0; }
    QRect toQRect() const { return isEmpty() ? QRect() : QRect(Left, Top, width(), height()); }

    friend bool operator==(const SelectionRect &, const SelectionRect &) = default;
};

// The rectangle spanned by two corners, with left <= right and top <= bottom.
SelectionRect OrderedRect(int x1, int y1, int x2, int y2);

// The part of `rect` that lies on a monitor of `monitorSize` (the form's coordinates start at the
// monitor's corner). A drag can end off the monitor while the pointer is grabbed, and the arrow keys
// can push the rectangle past an edge; there is nothing frozen there to cut.
SelectionRect ClipToMonitor(const SelectionRect &rect, const QSize &monitorSize);

// The size read-out: "a x b pixels".
QString SizeHintText(int a, int b);

// Where the size read-out stands while the user drags (form coordinates): below the rectangle's lower
// right corner, or nowhere when the pointer comes so near the form's right or bottom edge that the
// read-out would not fit. `dragRect` is the rectangle as dragged (anchor in left and top), `pointer`
// the pointer in the form, `textSize` the read-out's text size.
std::optional<QPoint> SizeHintPosition(const SelectionRect &dragRect, const QPoint &pointer, const QSize &formSize,
                                       const QSize &textSize);
