#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>

namespace ImageOps {

// The part of the picture inside `area` ("裁剪"), `area` first cut to the picture. A null image, or an
// area that misses the picture, gives a null image.
QImage crop(const QImage &image, const QRect &area);

// The picture with the pixels inside `area` white ("填    充"), filled without antialiasing so that a
// black-and-white picture stays black and white; every other pixel stays. RGB32. A null image gives a
// null image; an empty area changes nothing.
QImage fillWhite(const QImage &image, const QPainterPath &area);

// The magic wand: the 4-connected area of pixels around `seed` whose every channel differs from the seed
// pixel's by at most `tolerance` (clamped to 0..255), as a path of the covered pixels. Empty for a null
// image or a seed outside it.
QPainterPath similarArea(const QImage &image, const QPoint &seed, int tolerance = 15);
// The tolerance of the magic wand when the caller gives none.
constexpr int DefaultWandTolerance = 15;

// Paints one stroke segment of the eraser into `image` in place: a white line `width` pixels wide
// (clamped to 1..1000) with round ends from `from` to `to`, without antialiasing, so that a fast stroke
// leaves no gap and a two-coloured picture stays two-coloured. A single point paints a disc. Returns the
// pixels that changed at most (the segment's bounds cut to the picture); nothing for a null image.
QRect eraseSegment(QImage &image, const QPointF &from, const QPointF &to, int width);

} // namespace ImageOps
