#pragma once

#include "capture/CaptureScreen.h"
#include "capture/RectSelection.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QEventLoop;
class QLabel;
class QTimer;

// The full-screen form of the rectangle capture: it covers one monitor with a frozen picture of it,
// lets the user drag a rectangle framed by marching ants with a size read-out, lets the arrow keys
// nudge the rectangle by single pixels, and on the release of the left button (or Enter) cuts the
// rectangle from the frozen picture and ends with OK.
//
// The form works in device pixels relative to the monitor's corner, so one pixel on the screen is one
// pixel of the result at any display scale.
class TCaptureRectForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;

    // Chooses the monitor (MonitorNum, or the one under the pointer) and freezes it. Throws
    // std::runtime_error when the screen cannot be read.
    TCaptureRectForm(CaptureScreen &screen, int monitorNum);
    ~TCaptureRectForm() override;

    // Shows the form on its monitor, takes the keyboard and the pointer, and runs until the user
    // is done: mrOk after a release of the left button or Enter, mrNone after the close command.
    int exec();
    int modalResult() const { return m_modalResult; }

    // The rectangle: while dragging the anchor and the pointer, after the capture the captured
    // rectangle (normalised and on the monitor).
    const SelectionRect &fRect() const { return m_selection.fRect; }
    // A screen position as a position within the captured picture.
    int ScreenToBitmapX(int sx) const;
    int ScreenToBitmapY(int sy) const;

    // The frozen monitor, as the screen showed it when the form was made.
    QImage fBmp;
    // The captured picture; null until a capture, and for an empty rectangle.
    QImage RectBitmap;
    // The monitor's number and rectangle (device pixels, virtual screen).
    int M = -1;
    QRect monitorRect() const { return m_monitor; }

    // Whether the size read-out follows the drag (the component hands its ShowHint on).
    bool ShowHint = true;

    const RectSelection &selection() const { return m_selection; }
    QLabel *sizeReadout() const { return m_hint; }
    QTimer *Timer1 = nullptr;
    // One tick of Timer1: the dashes march on.
    void Timer1Timer();

    // The form that is running, if any.
    static TCaptureRectForm *runningForm();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Paints the frozen picture back over where the band was (the band now elsewhere drawn on top).
    void EraseBand(const QRegion &oldRing);
    // Paints the band where it is now.
    void DrawBand();
    void repaintNow(const QRegion &device);
    void captureSelection(bool displayFormat);
    void showSizeReadout(const QString &text, const QPoint &devicePoint);
    void done(int result);
    void placeOnMonitor();
    QPoint devicePosition(const QMouseEvent *event) const;
    QRect toLogical(const QRect &device) const;
    void paintBand(QPainter &painter) const;

    CaptureScreen &m_screen;
    QRect m_monitor;
    RectSelection m_selection;
    QLabel *m_hint = nullptr;
    std::unique_ptr<CaptureScreen::InputGrab> m_inputGrab;
    QEventLoop *m_loop = nullptr;
    int m_modalResult = mrNone;
    bool m_done = false;
};
