#pragma once

#include "capture/screens/CaptureScreen.h"
#include "capture/forms/MarchingAnts.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QEventLoop;
class QLabel;

// What every capture form shares: a window without a frame that covers one monitor with a picture of it
// frozen when the form was made, and runs like a modal dialog until the user is done with it.
//
// - The monitor is MonitorNum's, or the one under the pointer; the picture is taken once, on creation.
// - Where the display can keep the picture (X11), it does, and shows it as the form's background: the form
//   appears with the whole frozen monitor on it at once and never paints it. The display may take the
//   picture only as the form appears, which shows the same screen: nothing of the program comes on it in
//   between (see freezeNow()). The form reads from the display only what it needs (what the user
//   captures). A form that draws into the picture itself asks for the picture to be painted by the form.
// - The form works in device pixels relative to the monitor's corner, so that one pixel on the screen is
//   one pixel of a capture at any display scale; devicePosition() gives a mouse event's position so.
// - exec() shows it over the monitor, takes the keyboard and the pointer (a window that bypasses the
//   window manager gets no keys otherwise) and runs until done(). Alt+F4, the system's close command that
//   no window manager can see here, ends it without OK; keyDown() gets every other key.
// - Subclasses name what they draw over the frozen picture in overlay(), in device pixels, and show what
//   changed at once with repaintNow(). The children of the form are windows of their own while the display
//   shows the picture, so that they show over it.
class FrozenMonitorForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;

    // How the frozen picture gets onto the screen.
    enum class Showing {
        KeptWherePossible, // by the display, where it can keep the picture; painted by the form elsewhere
        PaintedByForm, // always by the form, which may then draw into the picture it shows
    };

    // A piece of what a form draws over the frozen picture: `image` with its corner at `at` (device pixels
    // from the monitor's corner).
    struct OverlayPiece
    {
        QPoint at;
        QImage image;
    };

    ~FrozenMonitorForm() override;

    // Shows the form on its monitor and runs until the user is done: mrOk, or mrNone after the close
    // command. The keyboard and the pointer are let go again on the way out.
    int exec();
    int modalResult() const { return m_modalResult; }

    // The frozen monitor, as the screen showed it when the form was made. Where the display keeps it, it is
    // read from there the first time it is asked for (a null picture when that fails).
    const QImage &fBmp() const;
    // Whether the display shows the frozen picture, not the form.
    bool showsKeptPicture() const { return m_kept != nullptr; }
    // The display may keep the screen as it is when the form is shown; a form that is shown only after
    // something else came on the screen (a dialog) keeps it as it is now.
    void freezeNow();
    // Whether a part of the frozen picture that the display keeps could not be read: the capture has no
    // picture to give.
    bool readFailed() const { return m_readFailed; }
    // The monitor's number and rectangle (device pixels, virtual screen).
    int M = -1;
    QRect monitorRect() const { return m_monitor; }

    // Whether the size read-out is shown (the component hands its ShowHint on).
    bool ShowHint = true;
    QLabel *sizeReadout() const { return m_hint; }

    // The screen's pixels at `screenRect` (device pixels of the virtual screen) as the user saw them when
    // the form froze: the frozen picture on this monitor, the screen itself over other monitors (which no
    // form covers), black beyond the screen. Format_RGB32, opaque.
    QImage frozenPart(const QRect &screenRect) const;

    CaptureScreen &screen() const { return m_screen; }

    // The capture form that is running, if any.
    static FrozenMonitorForm *runningForm();

    // Waits `milliseconds` while the application goes on handling everything but the user's input (a
    // window that is being hidden really leaves the screen meanwhile). 0 or less does not wait.
    static void pause(int milliseconds);

protected:
    // Chooses the monitor (`monitorNum`, or the one under the pointer), waits `freezeDelay` ms and
    // freezes it. Throws std::runtime_error when the screen cannot be read.
    FrozenMonitorForm(CaptureScreen &screen, int monitorNum, const QString &name, int freezeDelay = 0,
                      Showing showing = Showing::KeptWherePossible);

    // Ends the run with `result`; later calls change nothing.
    void done(int result);
    bool isDone() const { return m_done; }

    // A mouse event's position in device pixels from the monitor's corner.
    QPoint devicePosition(const QMouseEvent *event) const;
    // The pointer, from the monitor's corner.
    QPoint pointerOnMonitor() const;

    // Shows the frozen picture and the overlay over `device` (device pixels from the monitor's corner) at
    // once.
    void repaintNow(const QRegion &device);
    // What the form paints under the overlay when it paints the picture itself: the frozen picture unless
    // a form draws into a copy of it.
    virtual const QImage &shownPicture() const { return fBmp(); }
    // What the form draws over the frozen picture now.
    virtual QList<OverlayPiece> overlay() const { return {}; }
    // The dashed band of `edges`, dashes in `dashColour`, gaps white: a piece for each edge.
    static QList<OverlayPiece> bandPieces(const QList<MarchingAnts::Edge> &edges, QRgb dashColour);

    // The size read-out at `devicePoint`, in the form.
    void showSizeReadout(const QString &text, const QPoint &devicePoint);
    void hideSizeReadout();

    virtual void keyDown(QKeyEvent *) {}
    // The step of an arrow key, one pixel; (0, 0) for any other key.
    static QPoint arrowStep(int key);

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeOnMonitor();
    QRect toLogical(const QRect &device) const;
    // Shows the kept picture; false when the display cannot show it after all.
    bool showKeptPicture();
    // Draws the pieces of the overlay that lie in `area` over the kept picture.
    void drawOverlayOnKept(const QRegion &area);
    // The frozen picture at `rect` of the monitor.
    QImage frozenArea(const QRect &rect) const;

    CaptureScreen &m_screen;
    QRect m_monitor;
    std::unique_ptr<CaptureScreen::KeptPicture> m_kept;
    bool m_keptShown = false;
    mutable QImage m_fBmp;
    mutable bool m_readFailed = false;
    QLabel *m_hint = nullptr;
    std::unique_ptr<CaptureScreen::InputGrab> m_inputGrab;
    QEventLoop *m_loop = nullptr;
    int m_modalResult = mrNone;
    bool m_done = false;
};
