#include "editing/CapturePlacement.h"

#include "components/widgets/picture/PictureModel.h"

#include <algorithm>

namespace CapturePlacement {

void putAsLayer(PictureModel &picture, const QImage &capture)
{
    QImage base(capture.size(), QImage::Format_RGB32);
    base.fill(Qt::white);
    picture.setImage(base);
    picture.addLayer(capture.convertToFormat(QImage::Format_RGB32), QPoint(0, 0));
}

void appendBelow(PictureModel &picture, const QImage &capture)
{
    if (picture.layerCount() == 0) {
        putAsLayer(picture, capture);
        return;
    }
    // The widest strip so far sets the width, wherever it lies; what layer 0 held stays whole.
    int width = capture.width();
    for (const PictureLayer &layer : picture.layers())
        width = std::max(width, layer.rect().right() + 1);
    const int baseHeight = picture.layer(0).image.height();
    picture.resizeLayerCanvas(0, QSize(width, baseHeight + capture.height()), Qt::white);
    picture.addLayer(capture.convertToFormat(QImage::Format_RGB32), QPoint(0, baseHeight));
}

void replace(PictureModel &picture, const QImage &capture)
{
    picture.mergeAll();
    putAsLayer(picture, capture);
}

} // namespace CapturePlacement
