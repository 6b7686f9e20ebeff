/*
 * Cuts the picture of a freehand outline out of a frozen image, and inverts one-pixel lines in a
 * picture in place. CutFreehand sizes its picture by FreehandBox; InvertLine returns the rectangle
 * it touched, so a caller can repaint just that part.
 */
#include "capture/forms/FreehandOutline.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cstdlib>

QRect FreehandBox(const std::vector<QPoint> &points)
{
    if (points.empty())
        return {};
    int left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (const QPoint &p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // The largest coordinates fall outside the box: x from 100 to 300 gives a width of 200.
    return QRect(left, top, right - left, bottom - top);
}

QImage CutFreehand(const QImage &frozen, const std::vector<QPoint> &points)
{
    const QRect box = FreehandBox(points);
    if (box.isEmpty())
        return {};
    QImage picture(box.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The last point is dropped, so fewer than four points leave the picture all white.
    if (points.size() - 1 < 3)
        return picture;
    QPolygon outline;
    outline.reserve(int(points.size()) - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        outline.append(points[i] - box.topLeft());
    QPainter painter(&picture);
    painter.setClipRegion(QRegion(outline, Qt::WindingFill));
    painter.drawImage(QPoint(0, 0), frozen, box);
    return picture;
}

QRect InvertLine(QImage &image, const QPoint &from, const QPoint &to)
{
    const QRect bounds = image.rect();
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    // This is Bresenham's walk, and it stops on reaching `to` before inverting it. From (0,0) to
    // (3,1) it inverts (0,0), (1,0) and (2,1).
    while (x != to.x() || y != to.y()) {
        if (bounds.contains(x, y)) {
            // Flips the three colour bytes and sets alpha, so the pixel stays opaque.
            auto *pixel = reinterpret_cast<QRgb *>(image.scanLine(y)) + x;
            *pixel = (~*pixel & 0x00ffffffu) | 0xff000000u;
        }
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y += sy;
        }
    }
    return QRect(from, to).normalized() & bounds;
}
