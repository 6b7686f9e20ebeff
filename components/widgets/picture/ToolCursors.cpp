#include "components/widgets/picture/ToolCursors.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A cross on the hot spot with a small sign of the tool beside it, for the tools whose pointer is a cross.
QCursor crossWithSign(TImageEnVect::ToolCursor cursor)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Black on a white edge, so that it shows on light and dark pictures alike.
    for (const QPen &pen : {QPen(Qt::white, 3), QPen(Qt::black, 1)}) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(7.5, 0.5), QPointF(7.5, 14.5));
        painter.drawLine(QPointF(0.5, 7.5), QPointF(14.5, 7.5));
        painter.setRenderHint(QPainter::Antialiasing);
        switch (cursor) {
        case TImageEnVect::ToolCursor::Line:
            painter.drawLine(QPointF(18, 29), QPointF(29, 18));
            break;
        case TImageEnVect::ToolCursor::Lasso:
            painter.drawEllipse(QRectF(16.5, 16.5, 13, 9));
            painter.drawLine(QPointF(19, 25), QPointF(18, 30));
            break;
        case TImageEnVect::ToolCursor::Polygon:
            painter.drawPolygon(QPolygonF({QPointF(17, 29), QPointF(20, 17), QPointF(29, 20), QPointF(26, 29)}));
            break;
        default:
            break;
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    return QCursor(pixmap, 7, 7);
}

} // namespace

QCursor cursorOf(TImageEnVect::ToolCursor cursor)
{
    switch (cursor) {
    case TImageEnVect::ToolCursor::Eraser:
        return Qt::BlankCursor; // the brush disc shows where it erases
    case TImageEnVect::ToolCursor::MagicWand:
        return Qt::PointingHandCursor;
    case TImageEnVect::ToolCursor::BoardOrText:
        return Qt::IBeamCursor;
    case TImageEnVect::ToolCursor::Crop:
        return Qt::SizeFDiagCursor;
    case TImageEnVect::ToolCursor::Line: {
        static const QCursor line = crossWithSign(cursor);
        return line;
    }
    case TImageEnVect::ToolCursor::Lasso: {
        static const QCursor lasso = crossWithSign(cursor);
        return lasso;
    }
    case TImageEnVect::ToolCursor::Polygon: {
        static const QCursor polygon = crossWithSign(cursor);
        return polygon;
    }
    case TImageEnVect::ToolCursor::Default:
        break;
    }
    return Qt::CrossCursor;
}
