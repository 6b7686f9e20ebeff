#pragma once

#include "capture/forms/FollowFrameForm.h"

// The frame of a size of the caller's choice over the frozen monitor that MonitorNum names (or the one
// under the pointer). The size is set after the form is made; when the form shows, the frame's corner
// stands at the pointer.
class TCaptureSpecificRectForm : public FollowFrameForm
{
    Q_OBJECT

public:
    TCaptureSpecificRectForm(CaptureScreen &screen, int monitorNum);

    int CaptureWidth() const { return frameSize().width(); }
    int CaptureHeight() const { return frameSize().height(); }
    void setCaptureSize(int width, int height) { setFrameSize(QSize(width, height)); }
    // Puts the frame at (CaptureX, CaptureY) with the given size; draws nothing.
    void SetRectCoords(int CaptureX, int CaptureY, int inCaptureWidth, int inCaptureHeight);

    static TCaptureSpecificRectForm *runningForm();

protected:
    void showEvent(QShowEvent *event) override;
};
