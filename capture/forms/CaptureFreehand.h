#pragma once

#include "capture/forms/FrozenMonitorForm.h"
#include "capture/forms/SelectionGeometry.h"

#include <vector>

// The form of the freehand capture, over the frozen primary monitor: a press of any button starts an
// outline, every move of the pointer after it adds a point and draws the trail (inverting what lies
// under it), and the release of the left button ends with OK and the outline's picture, white outside it.
class TCaptureFreehandForm : public FrozenMonitorForm
{
    Q_OBJECT

public:
    explicit TCaptureFreehandForm(CaptureScreen &screen);

    // The outline's picture; null until the release, and when no point was drawn.
    QImage fCapBMP;
    bool fDragging = false;
    // Left and top: where a button went down; right and bottom: the last point of the outline.
    SelectionRect fRect;
    // The extent of the outline so far, for the size read-out.
    int fXMin = 1000000;
    int fYMin = 1000000;
    int fXMax = 0;
    int fYMax = 0;
    // The outline's points in the order drawn (from the monitor's corner).
    const std::vector<QPoint> &points() const { return m_points; }

    static TCaptureFreehandForm *runningForm();

protected:
    const QImage &shownPicture() const override;
    void keyDown(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::vector<QPoint> m_points;
    // The frozen picture with the trail drawn in; made at the first point.
    QImage m_trail;
};
