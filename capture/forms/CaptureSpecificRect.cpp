#include "capture/forms/CaptureSpecificRect.h"

TCaptureSpecificRectForm::TCaptureSpecificRectForm(CaptureScreen &screen, int monitorNum)
    : FollowFrameForm(screen, monitorNum, QStringLiteral("CaptureSpecificRectForm"), QSize(0, 0))
{
}

TCaptureSpecificRectForm *TCaptureSpecificRectForm::runningForm()
{
    return qobject_cast<TCaptureSpecificRectForm *>(FrozenMonitorForm::runningForm());
}

void TCaptureSpecificRectForm::SetRectCoords(int CaptureX, int CaptureY, int inCaptureWidth, int inCaptureHeight)
{
    setFrameSize(QSize(inCaptureWidth, inCaptureHeight));
    moveFrameTo(QPoint(CaptureX, CaptureY));
}

void TCaptureSpecificRectForm::showEvent(QShowEvent *event)
{
    FollowFrameForm::showEvent(event);
    moveFrameTo(pointerOnMonitor());
}
