#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPainter;

// One vector object lying over a picture: a board or box, a line, a polyline, a text or a copied piece of
// the picture. Objects are plain values held by the picture model; their geometry is in picture (bitmap)
// coordinates, so drawing them into the flattened picture and showing them on screen use the same numbers.
struct VectorObject
{
    enum class Kind { Box, Line, PolyLine, Text, Bitmap };

    Kind kind = Kind::Box;
    // Box, Text and Bitmap: the rectangle the object fills.
    QRectF rect;
    // Line (two points) and PolyLine: the points in order.
    QPolygonF points;
    QPen pen = QPen(Qt::NoPen);
    QBrush brush = QBrush(Qt::NoBrush);
    QFont font;
    QColor textColor = Qt::black;
    QString text;
    // Bitmap: the copied pixels, transparent outside the copied shape; drawn stretched into `rect`.
    QImage image;

    // The area the object covers when drawn, pen included.
    QRectF boundingRect() const;
    // The same object moved by `offset`.
    VectorObject translated(const QPointF &offset) const;
    // The same object stretched so that its rectangle, or the bounds of its points, becomes `area` (at
    // least one pixel each way).
    VectorObject resized(const QRectF &area) const;
    // Draws the object; the painter's antialiasing hint is left to the caller.
    void paint(QPainter &painter) const;

    bool operator==(const VectorObject &other) const;
};
