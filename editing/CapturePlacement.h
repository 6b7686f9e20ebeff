#pragma once

#include <QImage>

class PictureModel;

// How a screen capture goes into a picture, in the picture model alone. The capture becomes a layer of
// its own, which the learner can drag and resize until a tool merges the picture.
namespace CapturePlacement {

// A picture of the capture alone: a white base layer of the capture's size, the capture on a layer of
// its own at (0, 0) over it. What the picture held before goes.
void putAsLayer(PictureModel &picture, const QImage &capture);

// The capture stitched below the picture: the base layer grows downwards by the capture's height and to
// the width of the widest of the picture and the capture (it never narrows), new area white, and the
// capture lies on a layer of its own below what the base layer held. An empty picture takes the
// capture as its first picture instead.
void appendBelow(PictureModel &picture, const QImage &capture);

// The picture replaced by the capture: flattened, then put as above.
void replace(PictureModel &picture, const QImage &capture);

} // namespace CapturePlacement
