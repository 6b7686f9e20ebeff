#include "capture/forms/CaptureFreehand.h"

#include "capture/forms/CaptureCursors.h"
#include "capture/forms/FreehandOutline.h"
#include "capture/forms/promptdialog.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The primary monitor comes first.
constexpr int PrimaryMonitor = 0;

} // namespace

TCaptureFreehandForm::TCaptureFreehandForm(CaptureScreen &screen)
    : FrozenMonitorForm(screen, PrimaryMonitor, QStringLiteral("CaptureFreehandForm"), 0, Showing::PaintedByForm)
{
    setCursor(FreehandCursor());
    setMouseTracking(true);
}

TCaptureFreehandForm *TCaptureFreehandForm::runningForm()
{
    return qobject_cast<TCaptureFreehandForm *>(FrozenMonitorForm::runningForm());
}

const QImage &TCaptureFreehandForm::shownPicture() const
{
    return m_trail.isNull() ? fBmp() : m_trail;
}

void TCaptureFreehandForm::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint p = devicePosition(event);
    fDragging = true;
    fRect = {p.x(), p.y(), p.x(), p.y()};
    if (ShowHint)
        showSizeReadout(SizeHintText(p.x(), p.y()), p);
}

void TCaptureFreehandForm::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!fDragging || isDone())
        return;
    const QPoint p = devicePosition(event);
    if (m_trail.isNull()) {
        m_trail = fBmp().copy();
        m_trail.convertTo(QImage::Format_RGB32);
    }
    if (!m_points.empty())
        repaintNow(InvertLine(m_trail, m_points.back(), p));
    fXMin = std::min(fXMin, p.x());
    fYMin = std::min(fYMin, p.y());
    fXMax = std::max(fXMax, p.x());
    fYMax = std::max(fYMax, p.y());
    m_points.push_back(p);
    // Height first, then width.
    if (ShowHint)
        showSizeReadout(SizeHintText(fYMax - fYMin, fXMax - fXMin), p);
    fRect.Right = p.x();
    fRect.Bottom = p.y();
}

void TCaptureFreehandForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || isDone())
        return;
    if (!m_points.empty()) {
        // From the frozen picture: neither the trail nor the read-out gets into it.
        fCapBMP = CutFreehand(fBmp(), m_points);
        m_trail = QImage();
    }
    fDragging = false;
    done(mrOk);
}

void TCaptureFreehandForm::keyDown(QKeyEvent *event)
{
    // F8 alone: no key cancels, confirms or moves.
    if (event->key() == Qt::Key_F8)
        TfrmPosition::closeOpenWindow();
}
