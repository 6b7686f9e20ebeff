#pragma once

#include "capture/forms/FrozenMonitorForm.h"

// The form on which the user picks a window: over the frozen monitor, the window under the pointer is
// framed as the pointer moves, and the release of any mouse button picks it and ends with OK. The windows
// of this program are never offered. The form has no keys of its own.
class TCaptureObjectForm : public FrozenMonitorForm
{
    Q_OBJECT

public:
    TCaptureObjectForm(CaptureScreen &screen, int monitorNum);

    // The window under the pointer and its whole rectangle (device pixels of the virtual screen); after
    // the release, the window picked.
    CaptureScreen::WindowId pointedWindow() const { return m_window; }
    QRect pointedRect() const { return m_windowRect; }

    static TCaptureObjectForm *runningForm();

protected:
    QList<OverlayPiece> overlay() const override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pointAt(const QPoint &onMonitor);
    // The frame around the pointed window, from the monitor's corner.
    QRegion highlight() const;

    CaptureScreen::WindowId m_window = 0;
    QRect m_windowRect;
};
