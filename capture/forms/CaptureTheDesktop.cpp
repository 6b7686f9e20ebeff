#include "capture/forms/CaptureTheDesktop.h"

#include "capture/forms/promptdialog.h"

#include <QMouseEvent>

namespace {

// The pauses before the freeze and after the click.
constexpr int SettleMilliseconds = 500;

} // namespace

TCaptureDesktopForm::TCaptureDesktopForm(CaptureScreen &screen, int monitorNum)
    : FrozenMonitorForm(screen, monitorNum, QStringLiteral("Capture Desktop"), SettleMilliseconds)
{
    setCursor(Qt::ArrowCursor);
}

TCaptureDesktopForm *TCaptureDesktopForm::runningForm()
{
    return qobject_cast<TCaptureDesktopForm *>(FrozenMonitorForm::runningForm());
}

void TCaptureDesktopForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_released || isDone())
        return;
    m_released = true;
    TfrmPosition::closeOpenWindow();
    pause(SettleMilliseconds);
    done(mrOk);
}
