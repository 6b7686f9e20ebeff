#include "capture/forms/CaptureCursors.h"

#include <QBitmap>
#include <QPainter>
#include <QPolygon>

namespace {

QCursor outlinedCursor(const QPolygon &shape, const QPoint &hotSpot)
{
    QBitmap picture(32, 32);
    QBitmap mask(32, 32);
    picture.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        // Black inside: set in both the picture and the mask.
        QPainter painter(&picture);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawPolygon(shape);
    }
    {
        // The mask reaches a pixel further all round: that ring shows white.
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::color1, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::color1);
        painter.drawPolygon(shape);
    }
    return QCursor(picture, mask, hotSpot.x(), hotSpot.y());
}

} // namespace

QCursor ObjectCursor()
{
    const QPolygon arrow{{1, 15}, {11, 5}, {11, 12}, {28, 12}, {28, 18}, {11, 18}, {11, 25}};
    return outlinedCursor(arrow, QPoint(0, 15));
}

QCursor FreehandCursor()
{
    const QPolygon arrow{{6, 1}, {6, 17}, {10, 13}, {13, 20}, {15, 19}, {12, 12}, {17, 12}};
    return outlinedCursor(arrow, QPoint(6, 0));
}
