#include "editing/imageops/Edit.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ImageOps {

QImage crop(const QImage &image, const QRect &area)
{
    if (image.isNull())
        return QImage();
    const QRect inside = area.normalized().intersected(image.rect());
    if (inside.isEmpty())
        return QImage();
    return image.copy(inside);
}

QImage fillWhite(const QImage &image, const QPainterPath &area)
{
    if (image.isNull())
        return QImage();
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    if (area.isEmpty())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(area, Qt::white);
    return result;
}

QPainterPath similarArea(const QImage &image, const QPoint &seed, int tolerance)
{
    if (image.isNull() || !image.rect().contains(seed))
        return QPainterPath();
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    const int limit = std::clamp(tolerance, 0, 255);
    const QRgb reference = source.pixel(seed);
    const auto similar = [&](int x, int y) {
        const QRgb p = reinterpret_cast<const QRgb *>(source.constScanLine(y))[x];
        return std::abs(qRed(p) - qRed(reference)) <= limit && std::abs(qGreen(p) - qGreen(reference)) <= limit
            && std::abs(qBlue(p) - qBlue(reference)) <= limit;
    };

    // Scan-line flood fill: each run found is widened to its full extent, then the rows above and below
    // are searched for runs touching it.
    std::vector<uchar> done(size_t(width) * height, 0);
    std::vector<QPoint> pending{seed};
    QList<QRect> runs;
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        if (done[size_t(p.y()) * width + p.x()] || !similar(p.x(), p.y()))
            continue;
        int left = p.x();
        int right = p.x();
        while (left > 0 && !done[size_t(p.y()) * width + left - 1] && similar(left - 1, p.y()))
            --left;
        while (right < width - 1 && !done[size_t(p.y()) * width + right + 1] && similar(right + 1, p.y()))
            ++right;
        std::fill(done.begin() + qsizetype(p.y()) * width + left, done.begin() + qsizetype(p.y()) * width + right + 1, 1);
        runs.append(QRect(left, p.y(), right - left + 1, 1));
        for (int y : {p.y() - 1, p.y() + 1}) {
            if (y < 0 || y >= height)
                continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool candidate = !done[size_t(y) * width + x] && similar(x, y);
                if (candidate && !inRun)
                    pending.emplace_back(x, y);
                inRun = candidate;
            }
        }
    }
    // QRegion takes rectangles sorted by row, then by column.
    std::sort(runs.begin(), runs.end(), [](const QRect &a, const QRect &b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    QPainterPath path;
    path.addRegion(region);
    return path.simplified();
}

QRect eraseSegment(QImage &image, const QPointF &from, const QPointF &to, int width)
{
    if (image.isNull())
        return QRect();
    const int w = std::clamp(width, 1, 1000);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (from == to) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(from, w / 2.0, w / 2.0);
    } else {
        painter.drawLine(from, to);
    }
    const int margin = w / 2 + 2;
    const QRect bounds = QRectF(from, to).normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    return bounds.intersected(image.rect());
}

} // namespace ImageOps
