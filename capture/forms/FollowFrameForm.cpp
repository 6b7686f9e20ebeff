#include "capture/forms/FollowFrameForm.h"

#include "capture/forms/promptdialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr QRgb DashColour = 0xffff0000;

} // namespace

FollowFrameForm::FollowFrameForm(CaptureScreen &screen, int monitorNum, const QString &name, QSize frameSize)
    : FrozenMonitorForm(screen, monitorNum, name)
    , m_size(frameSize)
    , m_phase(MarchingAnts::InitialPhase)
{
    setCursor(Qt::SizeAllCursor);
    setMouseTracking(true);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &FollowFrameForm::Timer1Timer);
    Timer1->start();
    moveFrameTo(pointerOnMonitor());
}

void FollowFrameForm::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    FrozenMonitorForm::hideEvent(event);
}

void FollowFrameForm::setFrameSize(QSize size)
{
    m_size = size;
    moveFrameTo(QPoint(X1, Y1));
}

void FollowFrameForm::moveFrameTo(const QPoint &p)
{
    const QRegion before = MarchingAnts::Ring(X1, Y1, X2, Y2);
    X1 = p.x();
    Y1 = p.y();
    X2 = X1 + m_size.width();
    Y2 = Y1 + m_size.height();
    if (isVisible())
        repaintNow(before + MarchingAnts::Ring(X1, Y1, X2, Y2));
}

void FollowFrameForm::Timer1Timer()
{
    m_phase = MarchingAnts::NextPhase(m_phase);
    repaintNow(MarchingAnts::Ring(X1, Y1, X2, Y2));
}

QList<FrozenMonitorForm::OverlayPiece> FollowFrameForm::overlay() const
{
    return bandPieces(MarchingAnts::Edges(X1, Y1, X2, Y2, m_phase), DashColour);
}

void FollowFrameForm::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    moveFrameTo(devicePosition(event));
}

void FollowFrameForm::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    moveFrameTo(devicePosition(event));
}

void FollowFrameForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        capture();
}

void FollowFrameForm::capture()
{
    if (isDone())
        return;
    fRect = {X1, Y1, X2, Y2};
    if (!fRect.isEmpty())
        RectBitmap = frozenPart(fRect.toQRect().translated(monitorRect().topLeft()));
    done(mrOk);
}

void FollowFrameForm::keyDown(QKeyEvent *event)
{
    const int key = event->key();
    if (const QPoint step = arrowStep(key); !step.isNull()) {
        moveFrameTo(QPoint(X1 + step.x(), Y1 + step.y()));
        screen().movePointerBy(step.x(), step.y());
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        capture();
        break;
    case Qt::Key_F8:
        TfrmPosition::closeOpenWindow();
        break;
    default:
        // Esc included: the form has no key that cancels.
        break;
    }
}
