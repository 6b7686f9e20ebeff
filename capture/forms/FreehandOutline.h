#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

// The picture of a freehand outline drawn over `frozen`: the outline's bounding box (its right and bottom
// edges not counted, so a box from x = 100 to 300 is 200 wide), showing `frozen` inside the outline and
// white outside. The outline is the points in order but the last, closed back to the first; an area
// belongs to it when the outline winds around it at all (so every loop of a crossing outline counts). An
// outline of fewer than three points encloses nothing: the box is all white. Format_RGB32; null when the
// box has no area.
QImage CutFreehand(const QImage &frozen, const std::vector<QPoint> &points);

// The points' bounding box as the outline's picture has it: from the smallest to the largest coordinates,
// the largest not counted.
QRect FreehandBox(const std::vector<QPoint> &points);

// Inverts the pixels of the straight line from `from` to `to` in `image` (Format_RGB32), `to` itself left
// out, so that lines drawn one after another never invert their shared points twice. What runs off the
// picture is cut. Returns the rectangle that it touched.
QRect InvertLine(QImage &image, const QPoint &from, const QPoint &to);
