#pragma once

#include "capture/forms/FrozenMonitorForm.h"
#include "capture/forms/RectSelection.h"

class QTimer;

// The full-screen form of the rectangle capture: over the frozen monitor the user drags a rectangle
// framed by marching ants with a size read-out, the arrow keys nudge the rectangle by single pixels, and
// the release of the left button (or Enter) cuts the rectangle from the frozen picture and ends with OK.
class TCaptureRectForm : public FrozenMonitorForm
{
    Q_OBJECT

public:
    // Chooses the monitor (MonitorNum, or the one under the pointer) and freezes it. Throws
    // std::runtime_error when the screen cannot be read.
    TCaptureRectForm(CaptureScreen &screen, int monitorNum);

    // The rectangle: while dragging the anchor and the pointer, after the capture the captured
    // rectangle (normalised and on the monitor).
    const SelectionRect &fRect() const { return m_selection.fRect; }
    // A screen position as a position within the captured picture.
    int ScreenToBitmapX(int sx) const;
    int ScreenToBitmapY(int sy) const;

    // The captured picture; null until a capture, and for an empty rectangle.
    QImage RectBitmap;

    const RectSelection &selection() const { return m_selection; }
    QTimer *Timer1 = nullptr;
    // One tick of Timer1: the dashes march on.
    void Timer1Timer();

    // The rectangle form that is running, if any.
    static TCaptureRectForm *runningForm();

protected:
    QList<OverlayPiece> overlay() const override;
    void keyDown(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Paints the frozen picture back over where the band was (the band now elsewhere drawn on top).
    void EraseBand(const QRegion &oldRing);
    // Paints the band where it is now.
    void DrawBand();
    void captureSelection(bool displayFormat);

    RectSelection m_selection;
};
