/*
 * Works out the geometry of a vector object and draws it. Which field holds the shape depends on
 * the kind: rect for Box, Text and Bitmap, and points for Line and PolyLine. boundingRect, resized
 * and paint each switch on that kind. translated and resized return changed copies and leave the
 * original as it is. paint uses whatever coordinates the painter is already set to.
 */
#include "components/widgets/picture/VectorObject.h"

#include <QPainter>

QRectF VectorObject::boundingRect() const
{
    QRectF area;
    switch (kind) {
    case Kind::Box:
    case Kind::Text:
    case Kind::Bitmap:
        area = rect.normalized();
        break;
    case Kind::Line:
    case Kind::PolyLine:
        area = points.boundingRect();
        break;
    }
    if (pen.style() != Qt::NoPen) {
        // The pen straddles the outline, so half its width goes on each side, and a zero-width pen
        // still counts as one pixel; e.g. width 4 grows the area by 2 each way, width 0 by 0.5.
        const qreal half = qMax<qreal>(pen.widthF(), 1.0) / 2.0;
        area.adjust(-half, -half, half, half);
    }
    return area;
}

VectorObject VectorObject::translated(const QPointF &offset) const
{
    VectorObject moved = *this;
    // Both geometries move whatever the kind, so the copy stays consistent if its kind is read
    // differently later.
    moved.rect.translate(offset);
    moved.points.translate(offset);
    return moved;
}

VectorObject VectorObject::resized(const QRectF &area) const
{
    // The size is raised to at least 1 by 1 and the top-left is kept, so the target is already
    // normalized.
    const QRectF target(area.topLeft(), area.size().expandedTo(QSizeF(1, 1)));
    VectorObject stretched = *this;
    switch (kind) {
    case Kind::Box:
    case Kind::Text:
    case Kind::Bitmap:
        stretched.rect = target;
        break;
    case Kind::Line:
    case Kind::PolyLine: {
        const QRectF from = points.boundingRect();
        // A level or upright line keeps its thickness along the side it has none.
        const qreal sx = from.width() > 0 ? target.width() / from.width() : 1.0;
        const qreal sy = from.height() > 0 ? target.height() / from.height() : 1.0;
        // Each point keeps its place relative to the old bounds, scaled into the target; e.g. a
        // level line from (10,10) to (20,10) resized to (0,0,40,5) gets sx 2 and sy 1, so (20,10)
        // becomes (20,0).
        for (QPointF &point : stretched.points)
            point = target.topLeft() + QPointF((point.x() - from.left()) * sx, (point.y() - from.top()) * sy);
        break;
    }
    }
    return stretched;
}

void VectorObject::paint(QPainter &painter) const
{
    painter.save();
    switch (kind) {
    case Kind::Box:
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawRect(rect.normalized());
        break;
    case Kind::Line:
    case Kind::PolyLine:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
        break;
    case Kind::Text: {
        const QRectF area = rect.normalized();
        // Text fills its rectangle with the brush first, so the text stands on its own background.
        painter.fillRect(area, brush);
        painter.setPen(textColor);
        painter.setFont(font);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        break;
    }
    case Kind::Bitmap:
        if (!image.isNull())
            painter.drawImage(rect.normalized(), image);
        break;
    }
    painter.restore();
}

bool VectorObject::operator==(const VectorObject &other) const
{
    // Every field takes part, images compared by their pixels, so any visible change makes two
    // objects unequal.
    return kind == other.kind && rect == other.rect && points == other.points && pen == other.pen
        && brush == other.brush && font == other.font && textColor == other.textColor && text == other.text && image == other.image;
}
