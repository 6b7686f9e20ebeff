/*
 * Decides whether a capture gets the pointer, and paints the pointer's picture into it.
 */
#include "capture/screens/PointerDrawing.h"

#include <QPainter>

bool PointerFitsForDrawing(const QPoint &p, const QSize &pictureSize)
{
    return p.x() > 0 && p.x() < pictureSize.width() - 16 && p.y() > 0 && p.y() < pictureSize.height() - 16;
}

void DrawPointer(QImage &picture, const CaptureScreen::PointerPicture &pointer, const QPoint &at, const QSize &size)
{
    if (pointer.image.isNull() || picture.isNull())
        return;
    QPainter painter(&picture);
    // Subtracting the hot spot puts the pointing pixel at `at`: hot spot (4, 4) drawn at (100,
    // 100) starts at (96, 96). An invalid size keeps the image's own size.
    const QRect target(at - pointer.hotSpot, size.isValid() ? size : pointer.image.size());
    // Smooth scaling matters only when `size` stretches the image.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, pointer.image);
}
