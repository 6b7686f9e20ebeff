#include "editing/imageops/Stitch.h"

#include <QPainter>

#include <algorithm>

namespace ImageOps {

QImage extendCanvas(const QImage &image, const QSize &size, const QColor &fill)
{
    if (size.isEmpty())
        return QImage();
    const QImage::Format format = image.isNull() ? QImage::Format_RGB32 : image.format();
    QImage canvas(size, format == QImage::Format_Mono || format == QImage::Format_Indexed8 ? QImage::Format_RGB32 : format);
    canvas.fill(fill);
    if (!image.isNull()) {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
    }
    return canvas;
}

QImage stitchBelow(const QImage &top, const QImage &bottom)
{
    if (top.isNull())
        return bottom.isNull() ? QImage() : bottom.convertToFormat(QImage::Format_RGB32);
    if (bottom.isNull())
        return top.convertToFormat(QImage::Format_RGB32);
    const QSize size(std::max(top.width(), bottom.width()), top.height() + bottom.height());
    QImage result = extendCanvas(top.convertToFormat(QImage::Format_RGB32), size, Qt::white);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, top.height(), bottom);
    return result;
}

} // namespace ImageOps
