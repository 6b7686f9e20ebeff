/*
 * Shows one image in a scroll area at a zoom and lets the user drag out a rectangle in image
 * pixels. selectedImage returns that part, or the whole image when nothing is selected. While
 * fitting, the zoom is recomputed on each new image and each resize, bounded to 0.01–32. origin()
 * places the image: centred when smaller than the viewport, offset by the scroll bars otherwise.
 * viewportToImage and imageToViewport convert through that origin. The scaled pixmap is cached per
 * zoom so painting does not rescale.
 */
#include "components/widgets/picture/SelectionImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr double MinZoom = 0.01;
constexpr double MaxZoom = 32.0;

} // namespace

SelectionImageView::SelectionImageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setCursor(Qt::CrossCursor);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Move events then arrive only while a button is held, which is all the drag needs.
    setMouseTracking(false);
}

void SelectionImageView::setImage(const QImage &image)
{
    m_image = image;
    // A zoom of 0 never equals a bounded zoom, so the next paint rescales the new image.
    m_scaled = QPixmap();
    m_scaledZoom = 0.0;
    m_selection = QRect();
    m_dragging = false;
    if (m_fitting)
        applyZoom(idealZoom());
    else
        updateScrollBars();
    viewport()->update();
    emit selectionChanged();
}

double SelectionImageView::idealZoom() const
{
    if (m_image.isNull())
        return 1.0;
    const QSize area = viewport()->size();
    if (area.isEmpty())
        return 1.0;
    // The smaller ratio fits the whole image: an 800×600 viewport and a 1600×900 image give 0.5
    // and 0.667, so 0.5.
    const double zoom = qMin(double(area.width()) / m_image.width(), double(area.height()) / m_image.height());
    return qBound(MinZoom, zoom, MaxZoom);
}

void SelectionImageView::fitToView()
{
    m_fitting = true;
    applyZoom(idealZoom());
}

void SelectionImageView::applyZoom(double zoom)
{
    zoom = qBound(MinZoom, zoom, MaxZoom);
    // After setImage the cache is null, so even an unchanged zoom goes on to update.
    if (zoom == m_zoom && !m_scaled.isNull())
        return;
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
}

void SelectionImageView::updateScrollBars()
{
    const QSize area = viewport()->size();
    // Rounding up keeps the last partial pixel reachable; the range is the overflow past the
    // viewport, or 0 when the content fits.
    const int contentWidth = int(std::ceil(m_image.width() * m_zoom));
    const int contentHeight = int(std::ceil(m_image.height() * m_zoom));
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, qMax(0, contentHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

QPointF SelectionImageView::origin() const
{
    // A picture smaller than the view sits in its middle; a larger one scrolls.
    const QSize area = viewport()->size();
    const double contentWidth = m_image.width() * m_zoom;
    const double contentHeight = m_image.height() * m_zoom;
    // Floor keeps the origin on a whole pixel. An 800-wide viewport with 500 of content gives x =
    // 150; 1200 of content scrolled to 100 gives x = -100.
    const double x = contentWidth < area.width() ? std::floor((area.width() - contentWidth) / 2)
                                                 : -double(horizontalScrollBar()->value());
    const double y = contentHeight < area.height() ? std::floor((area.height() - contentHeight) / 2)
                                                   : -double(verticalScrollBar()->value());
    return QPointF(x, y);
}

QPointF SelectionImageView::viewportToImage(const QPointF &point) const
{
    // At zoom 2 with origin (150, 0), viewport point (350, 40) maps to image point (100, 20).
    return (point - origin()) / m_zoom;
}

QPointF SelectionImageView::imageToViewport(const QPointF &point) const
{
    return point * m_zoom + origin();
}

QPointF SelectionImageView::clampToImage(const QPointF &point) const
{
    // The width and height themselves are allowed, so a drag can reach the far edge of the last
    // pixel.
    return QPointF(qBound(0.0, point.x(), double(m_image.width())), qBound(0.0, point.y(), double(m_image.height())));
}

QRect SelectionImageView::rectFromDrag(const QPointF &from, const QPointF &to) const
{
    const QPointF a = clampToImage(from);
    const QPointF b = clampToImage(to);
    // Corners snap to the nearest pixel edge. A drag from (10.4, 5.6) to (3.2, 20.5) gives left 3,
    // top 6, right 10 and bottom 21, so QRect(3, 6, 7, 15).
    const int left = int(std::lround(qMin(a.x(), b.x())));
    const int top = int(std::lround(qMin(a.y(), b.y())));
    const int right = int(std::lround(qMax(a.x(), b.x())));
    const int bottom = int(std::lround(qMax(a.y(), b.y())));
    // A drag with no width or height gives an empty rectangle, meaning no selection.
    return QRect(left, top, right - left, bottom - top).intersected(m_image.rect());
}

void SelectionImageView::setSelection(const QRect &rect)
{
    // Normalizing lets a rectangle given with negative extent still clip correctly; an empty
    // result is stored as a null QRect.
    const QRect clipped = rect.normalized().intersected(m_image.rect());
    if (clipped == m_selection)
        return;
    m_selection = clipped.isEmpty() ? QRect() : clipped;
    viewport()->update();
    emit selectionChanged();
}

void SelectionImageView::clearSelection()
{
    m_dragging = false;
    setSelection(QRect());
}

QImage SelectionImageView::selectedImage() const
{
    return hasSelection() ? m_image.copy(m_selection) : m_image;
}

const QPixmap &SelectionImageView::scaledPixmap()
{
    // Scaling a large picture on every paint would make the view crawl; keep it for the current zoom.
    if (m_scaledZoom != m_zoom || m_scaled.isNull()) {
        // Each side is at least 1, so a 30×30 image at zoom 0.01 still gives a valid pixmap.
        const QSize size(qMax(1, int(std::lround(m_image.width() * m_zoom))),
                         qMax(1, int(std::lround(m_image.height() * m_zoom))));
        // At zoom 1 the image is used unscaled.
        m_scaled = QPixmap::fromImage(m_zoom == 1.0 ? m_image
                                                    : m_image.scaled(size, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
        m_scaledZoom = m_zoom;
    }
    return m_scaled;
}

void SelectionImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(viewport());
    painter.drawPixmap(origin(), scaledPixmap());
    if (m_selection.isEmpty())
        return;

    // The far corner is top-left plus size, one past QRect::bottomRight, so the box covers the
    // last pixel.
    const QRectF box(imageToViewport(m_selection.topLeft()),
                     imageToViewport(m_selection.topLeft() + QPoint(m_selection.width(), m_selection.height())));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    // A white solid line under a black dashed one stays visible on any picture; the inset keeps
    // the 1-pixel pen inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(box.adjusted(0, 0, -1, -1));

    // The size hint beside the rectangle, in picture pixels.
    const QString hint = QStringLiteral("%1 × %2").arg(m_selection.width()).arg(m_selection.height());
    const QFontMetrics metrics(painter.font());
    QRectF label(0, 0, metrics.horizontalAdvance(hint) + 8, metrics.height() + 4);
    // The label sits below and right of the box, and moves inside its edge where it would leave
    // the viewport.
    label.moveTopLeft(box.bottomRight() + QPointF(4, 4));
    if (label.right() > viewport()->width())
        label.moveRight(box.right() - 4);
    if (label.bottom() > viewport()->height())
        label.moveBottom(box.bottom() - 4);
    painter.fillRect(label, QColor(255, 255, 225));
    painter.setPen(Qt::black);
    painter.drawRect(label.adjusted(0, 0, -1, -1));
    painter.drawText(label, Qt::AlignCenter, hint);
}

void SelectionImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fitting)
        applyZoom(idealZoom());
    // Page steps depend on the viewport size, and applyZoom may return early, so the scroll bars
    // are updated here regardless.
    updateScrollBars();
}

void SelectionImageView::mousePressEvent(QMouseEvent *event)
{
    if (m_image.isNull())
        return;
    // A right click drops the selection.
    if (event->button() == Qt::RightButton) {
        clearSelection();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The start is kept unclamped in image coordinates; rectFromDrag clamps both ends.
    m_dragStart = viewportToImage(event->position());
    setSelection(QRect());
    event->accept();
}

void SelectionImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    setSelection(rectFromDrag(m_dragStart, viewportToImage(event->position())));
    event->accept();
}

void SelectionImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release ends the drag.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    // A click without a drag selects nothing, so the whole picture stays the subject.
    setSelection(rectFromDrag(m_dragStart, viewportToImage(event->position())));
    event->accept();
}

void SelectionImageView::scrollContentsBy(int, int)
{
    // origin() reads the scroll bar values on each paint, so a repaint is all that scrolling
    // needs.
    viewport()->update();
}
