#include "capture/forms/CaptureTheRect.h"

#include "capture/forms/promptdialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace {

constexpr QRgb DashColour = 0xff000000;

} // namespace

TCaptureRectForm::TCaptureRectForm(CaptureScreen &screen, int monitorNum)
    : FrozenMonitorForm(screen, monitorNum, QStringLiteral("CaptureRectForm"))
{
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TCaptureRectForm::Timer1Timer);
    Timer1->start();
}

TCaptureRectForm *TCaptureRectForm::runningForm()
{
    return qobject_cast<TCaptureRectForm *>(FrozenMonitorForm::runningForm());
}

void TCaptureRectForm::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    FrozenMonitorForm::hideEvent(event);
}

int TCaptureRectForm::ScreenToBitmapX(int sx) const
{
    return sx - monitorRect().left() - m_selection.fRect.Left;
}

int TCaptureRectForm::ScreenToBitmapY(int sy) const
{
    return sy - monitorRect().top() - m_selection.fRect.Top;
}

QList<FrozenMonitorForm::OverlayPiece> TCaptureRectForm::overlay() const
{
    // The band is drawn on the form only, never into fBmp.
    return bandPieces(m_selection.Edges(), DashColour);
}

void TCaptureRectForm::EraseBand(const QRegion &oldRing)
{
    repaintNow(oldRing);
}

void TCaptureRectForm::DrawBand()
{
    repaintNow(m_selection.Ring());
}

void TCaptureRectForm::Timer1Timer()
{
    m_selection.Tick();
    DrawBand();
}

void TCaptureRectForm::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = devicePosition(event);
    if (ShowHint)
        showSizeReadout(SizeHintText(p.x(), p.y()), p);
    const QRegion oldRing = m_selection.Ring();
    m_selection.Press(p);
    EraseBand(oldRing);
    event->accept();
}

void TCaptureRectForm::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = devicePosition(event);
    const QRegion oldRing = m_selection.Ring();
    m_selection.MoveTo(p);
    EraseBand(oldRing);
    DrawBand();
    if (ShowHint) {
        // The band, not fRect: after an arrow key fRect still holds the anchor as pressed, and the
        // read-out would give a size that the release does not capture.
        const SelectionRect rect = m_selection.Band();
        const QString text = SizeHintText(std::abs(rect.Right - rect.Left), std::abs(rect.Bottom - rect.Top));
        const qreal dpr = devicePixelRatioF();
        const QFontMetrics metrics(font());
        const QSize textSize(int(std::ceil(metrics.horizontalAdvance(text) * dpr)), int(std::ceil(metrics.height() * dpr)));
        const std::optional<QPoint> at = SizeHintPosition(rect, p, monitorRect().size(), textSize);
        if (at)
            showSizeReadout(text, *at);
        else
            hideSizeReadout();
    }
}

void TCaptureRectForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        captureSelection(false);
}

void TCaptureRectForm::captureSelection(bool displayFormat)
{
    if (isDone())
        return;
    const SelectionRect rect = m_selection.Release(monitorRect().size());
    if (!rect.isEmpty()) {
        // Cut from the frozen picture: the screen itself shows this form by now.
        RectBitmap = frozenPart(rect.toQRect().translated(monitorRect().topLeft()));
        if (!displayFormat)
            RectBitmap.convertTo(QImage::Format_RGB888);
    }
    done(mrOk);
}

void TCaptureRectForm::keyDown(QKeyEvent *event)
{
    const int key = event->key();
    if (const QPoint step = arrowStep(key); !step.isNull()) {
        const QRegion oldRing = m_selection.Ring();
        m_selection.Nudge(step.x(), step.y());
        EraseBand(oldRing);
        DrawBand();
        screen().movePointerBy(step.x(), step.y());
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        captureSelection(true);
        break;
    case Qt::Key_F8:
        TfrmPosition::closeOpenWindow();
        break;
    default:
        // Esc included: the form has no key that cancels.
        break;
    }
}
