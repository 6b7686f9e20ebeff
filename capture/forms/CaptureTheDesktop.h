#pragma once

#include "capture/forms/FrozenMonitorForm.h"

// The form that waits for a click before the whole monitor is taken: it freezes the monitor half a second
// after it is made, shows it, and ends with OK half a second after any mouse button comes up. It has no
// keys of its own.
class TCaptureDesktopForm : public FrozenMonitorForm
{
    Q_OBJECT

public:
    TCaptureDesktopForm(CaptureScreen &screen, int monitorNum);

    static TCaptureDesktopForm *runningForm();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_released = false;
};
