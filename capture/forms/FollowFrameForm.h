#pragma once

#include "capture/forms/FrozenMonitorForm.h"
#include "capture/forms/SelectionGeometry.h"

#include <cstdint>

class QTimer;

// A frame of a set size that follows the pointer over the frozen monitor, its top-left corner at the
// pointer, with red marching ants; the arrow keys move it (and the pointer) by single pixels, and the
// release of the left button or Enter takes what it frames and ends with OK. Where the frame hangs over
// the monitor's edge, its picture comes from the screen there (another monitor) or is black (beyond the
// screen).
class FollowFrameForm : public FrozenMonitorForm
{
    Q_OBJECT

public:
    // The frame's corners: X2 = X1 + its width, Y2 = Y1 + its height (from the monitor's corner).
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    // The rectangle taken, set by the capture.
    SelectionRect fRect;
    // What the frame framed; null until a capture, and for a frame of no size.
    QImage RectBitmap;
    QTimer *Timer1 = nullptr;
    // One tick of Timer1: the dashes march on.
    void Timer1Timer();

protected:
    FollowFrameForm(CaptureScreen &screen, int monitorNum, const QString &name, QSize frameSize);

    QSize frameSize() const { return m_size; }
    void setFrameSize(QSize size);
    // Puts the frame's corner at `p` (from the monitor's corner).
    void moveFrameTo(const QPoint &p);

    QList<OverlayPiece> overlay() const override;
    void keyDown(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void capture();

    QSize m_size;
    std::uint8_t m_phase;
};
