#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace ImageOps {

// The picture on a canvas of `size`, anchored at the top-left corner: what it held stays, cut where the
// canvas is smaller, and the new area takes `fill`. Keeps the picture's format (RGB32 for a null picture,
// which gives a canvas of `fill` alone). An empty size gives a null image.
QImage extendCanvas(const QImage &image, const QSize &size, const QColor &fill = Qt::white);

// `bottom` stitched below `top`: the result is as wide as the wider of the two (never narrower than
// `top`), as high as both, left-aligned, with white where the narrower one leaves room. A null part is
// left out; two null parts give a null image.
QImage stitchBelow(const QImage &top, const QImage &bottom);

} // namespace ImageOps
