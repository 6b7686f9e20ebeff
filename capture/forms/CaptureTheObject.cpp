#include "capture/forms/CaptureTheObject.h"

#include "capture/forms/CaptureCursors.h"

#include <QMouseEvent>

namespace {

constexpr QRgb HighlightColour = 0xffff0000;
constexpr int HighlightWidth = 3;

} // namespace

TCaptureObjectForm::TCaptureObjectForm(CaptureScreen &screen, int monitorNum)
    : FrozenMonitorForm(screen, monitorNum, QStringLiteral("Capture Object"))
{
    setCursor(ObjectCursor());
    setMouseTracking(true);
}

TCaptureObjectForm *TCaptureObjectForm::runningForm()
{
    return qobject_cast<TCaptureObjectForm *>(FrozenMonitorForm::runningForm());
}

QRegion TCaptureObjectForm::highlight() const
{
    const QRect outer = m_windowRect.translated(-monitorRect().topLeft()) & QRect(QPoint(0, 0), monitorRect().size());
    if (outer.isEmpty())
        return {};
    return QRegion(outer) - QRegion(outer.adjusted(HighlightWidth, HighlightWidth, -HighlightWidth, -HighlightWidth));
}

void TCaptureObjectForm::pointAt(const QPoint &onMonitor)
{
    const QPoint point = onMonitor + monitorRect().topLeft();
    const CaptureScreen::WindowId window = screen().windowAt(point, true);
    const QRect rect = window ? screen().windowRect(window, CaptureScreen::WindowPart::Whole) : QRect();
    if (window == m_window && rect == m_windowRect)
        return;
    const QRegion before = highlight();
    m_window = window;
    m_windowRect = rect;
    repaintNow(before + highlight());
}

QList<FrozenMonitorForm::OverlayPiece> TCaptureObjectForm::overlay() const
{
    QList<OverlayPiece> pieces;
    for (const QRect &rect : highlight()) {
        QImage piece(rect.size(), QImage::Format_RGB32);
        piece.fill(HighlightColour);
        pieces.append({rect.topLeft(), piece});
    }
    return pieces;
}

void TCaptureObjectForm::showEvent(QShowEvent *event)
{
    FrozenMonitorForm::showEvent(event);
    pointAt(pointerOnMonitor());
}

void TCaptureObjectForm::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    pointAt(devicePosition(event));
}

void TCaptureObjectForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (isDone())
        return;
    pointAt(devicePosition(event));
    done(mrOk);
}
