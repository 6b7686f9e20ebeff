#pragma once

#include "capture/screens/CaptureScreen.h"
#include "capture/scrolling/ScrollingWindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>


// The screen capture component. Each capture freezes a monitor into a full-screen form on which the user
// picks what to capture, and hands back a new picture of 24 bits per pixel that the caller owns. Around
// every capture it fires a before- and an after-capture event, can hide the main window, waits a set
// delay, can copy the picture to the clipboard and counts the captures.
class X11SyntheticInput;

class TKioScreenCapture : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TKioScreenCapture(QObject *aOwner = nullptr);
    ~TKioScreenCapture() override;

    // Put each capture on the clipboard.
    bool Auto() const { return fAutomatic; }
    void setAuto(bool value) { fAutomatic = value; }
    // Milliseconds to wait, after the before-capture event and the hiding of the main window, before the
    // screen is frozen. The application keeps handling its events meanwhile, so a window that is being
    // hidden or minimised is really gone from the screen. 0 or less does not wait.
    int Delay() const { return fDelay; }
    void setDelay(int value) { fDelay = value; }
    // Hide the main window during a capture and show it again afterwards.
    bool Minimize() const { return fMinimized; }
    void setMinimize(bool value) { fMinimized = value; }
    bool ShowCursor() const { return fShowCursor; }
    void setShowCursor(bool value) { fShowCursor = value; }
    // The size read-out of the selection forms.
    bool ShowHint() const { return fShowHint; }
    void setShowHint(bool value) { fShowHint = value; }
    // The monitor to capture; anything that names no monitor means the one under the mouse pointer.
    int MonitorNum() const { return fMonitorNum; }
    void setMonitorNum(int value) { fMonitorNum = value; }
    // Show the hint window with the mode's prompt during a capture.
    bool ShowInfoDialog() const { return fShowInfoDialog; }
    void setShowInfoDialog(bool value) { fShowInfoDialog = value; }
    QString Version() const { return fVersion; }
    void setVersion(const QString &) {}

    // The foreground window as the last capture found it (after a rectangle capture: its corner within
    // the captured picture).
    int ObjectLeft() const { return fObjectLeft; }
    void setObjectLeft(int value) { fObjectLeft = value; }
    int ObjectTop() const { return fObjectTop; }
    void setObjectTop(int value) { fObjectTop = value; }
    int ObjectWidth() const { return fObjectWidth; }
    void setObjectWidth(int value) { fObjectWidth = value; }
    int ObjectHeight() const { return fObjectHeight; }
    void setObjectHeight(int value) { fObjectHeight = value; }
    // The rectangle of the last capture: relative to its monitor where the user chose it on a frozen
    // monitor, on the screen for a window.
    int ObjectRLeft() const { return fObjectRLeft; }
    void setObjectRLeft(int value) { fObjectRLeft = value; }
    int ObjectRTop() const { return fObjectRTop; }
    void setObjectRTop(int value) { fObjectRTop = value; }
    int ObjectRWidth() const { return fObjectRWidth; }
    void setObjectRWidth(int value) { fObjectRWidth = value; }
    int ObjectRHeight() const { return fObjectRHeight; }
    void setObjectRHeight(int value) { fObjectRHeight = value; }

    // The frame size (fWidth, fHeight) of the last fixed-size or region capture; 32 by 32 at first.
    int frameWidth() const { return fWidth; }
    int frameHeight() const { return fHeight; }

    // The picture of the last capture; the component keeps it.
    const QImage &Bitmap() const { return fBitmap; }

    TNotifyEvent OnBeforeCapture;
    // Fired when a capture has produced its picture, before the count rises.
    TNotifyEvent OnAfterCapture;

    // The number of completed captures; the component sets it whenever its own count changes.
    int CaptureCount = 0;
    void ResetCaptureCount();

    // The window that Minimize hides; by default the window of the owner, when the owner is a widget.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    QWidget *mainWindow() const;

    // Where the screen comes from; the X11 screen unless a test puts in its own.
    using ScreenFactory = std::function<std::unique_ptr<CaptureScreen>()>;
    void setScreenFactory(ScreenFactory factory) { m_screenFactory = std::move(factory); }

    // Every capture below returns a new picture of 24 bits per pixel that the caller owns, or nullptr
    // where it says so, and always nullptr while another capture is still running. Those that freeze the
    // screen throw std::runtime_error when it cannot be read; the main window is shown again first.

    // The rectangle capture: the user drags a rectangle on the frozen monitor. The picture is empty
    // after a mere click; nullptr when the form was closed without a capture.
    std::unique_ptr<QImage> CaptureSelection();

    // The whole monitor (MonitorNum's, or the one under the pointer). With ShowCursor off, at once;
    // with it on, the monitor is frozen and taken when the user clicks, with the pointer drawn in
    // (nullptr when the form was closed without a click).
    std::unique_ptr<QImage> CaptureDesktop();
    // The whole monitor at once; with ShowCursor the pointer is drawn in where it fits.
    std::unique_ptr<QImage> SpeedCaptureDesktop();
    // All monitors together, at once. Fires no before-capture event, but the after-capture event.
    std::unique_ptr<QImage> CaptureWholeDesktop();
    // The window that has the user's attention, with its frame, as the screen shows it; with ShowCursor
    // the pointer drawn in, 32 by 32. An empty picture when no window has it.
    std::unique_ptr<QImage> CaptureActiveWindow();
    // The window that the user picks on the frozen monitor, as the monitor showed it. Closing the form
    // without a pick returns nullptr, but fires the after-capture event and counts all the same.
    std::unique_ptr<QImage> CaptureObject();

    // The window `Handles` (an X window) from the live screen, whole or (with `onlygrabclient`) without
    // the window manager's frame, and its title in `scrapetext` (at most 15,999 characters). An empty
    // picture, without events and with `scrapetext` unchanged, when there is no such window.
    std::unique_ptr<QImage> CaptureObjectByHWND(int Handles, QString &scrapetext, bool onlygrabclient);
    // The window that the screen shows at the top-left corner of `tcontrolp`, whole.
    std::unique_ptr<QImage> CaptureObjectByTControlp(const QWidget *tcontrolp, QString &scrapetext);
    // Lets the user pick a window on the frozen monitor; its handle, or 0 when the form was closed.
    int LetUserPicksWindowHandle();

    // An outline drawn freehand on the frozen primary monitor: its bounding box, white outside it.
    // nullptr when the form was closed without a release of the left button.
    std::unique_ptr<QImage> CapturePolygon();
    // A square of 16, 32 or 48 pixels that follows the pointer over the frozen primary monitor, taken
    // with a left click or Enter; nullptr when the form was closed.
    std::unique_ptr<QImage> CaptureSmallIcon();
    std::unique_ptr<QImage> CaptureIcon();
    std::unique_ptr<QImage> CaptureLargeIcon();
    // A frame of the size chosen in a dialog, then as CaptureSpecificSize; nullptr when the dialog is
    // cancelled (the main window is shown again) or the form closed.
    std::unique_ptr<QImage> CaptureSpecificSizeSelection();
    // A frame of `CaptureWidth` by `CaptureHeight` that follows the pointer over the frozen monitor,
    // taken with a left click or Enter. A size larger than the whole screen is cut to it; a size of 0
    // or less gives an empty picture. nullptr when the form was closed.
    std::unique_ptr<QImage> CaptureSpecificSize(int CaptureWidth, int CaptureHeight);
    // The rectangle at (`CaptureX`, `CaptureY`) from the chosen monitor's corner, from the live screen,
    // at once; the part beyond the screen is cut off. An empty picture for a size of 0 or less.
    std::unique_ptr<QImage> CaptureSpecificRegion(int CaptureX, int CaptureY, int CaptureWidth, int CaptureHeight);
    // The same rectangle in screen coordinates; it also records where the foreground window lies in the
    // picture.
    std::unique_ptr<QImage> CaptureSpecificRegionPure(int CaptureX, int CaptureY, int CaptureWidth,
                                                      int CaptureHeight);

    // Everything that the window `Handles` (0: one that the user picks first) can scroll to, stitched
    // into one picture. The window is brought to the front and stepped in `scrollmode` (0 pages, 1 lines,
    // 2 keys, 3 the mouse wheel; the next modes are tried when one does not scroll it), down from the top
    // and right from the left end; at the end it is stepped back to where it was. The window-class
    // exception lines `Exceptionstrings` may set the capture area, the mode and blank-stop
    // (WindowExceptions.h). Delay is raised to 1000 first, and stays so. An empty picture, without
    // events, when there is no window; nullptr when the capture area is empty (counted, without the
    // after-capture event) and when the window stops being the active one or the user's modifier keys
    // stay held (then nothing more is sent to it, and nothing counted). Throws std::invalid_argument,
    // before anything happens, when an exception line cannot be read.
    std::unique_ptr<QImage> CaptureObjectByHWND_AutoScroll(int Handles, int scrollmode,
                                                           const QString &Exceptionstrings);
    // The same for the window that the screen shows at the top-left corner of `tcontrolp`.
    std::unique_ptr<QImage> CaptureObjectByTControlp_AutoScroll(const QWidget *tcontrolp, int scrollmode,
                                                                const QString &Exceptionstrings);
    // The first exception line for `windowclassname` (WindowExceptions.h), "s" standing for the scroll
    // bars of this program's style. The marker tests and ParseDelimited are free functions on pictures
    // and texts (ScrollMarkers.h, WindowExceptions.h).
    int CalcWindowExceptions(const QString &windowclassname, const QString &Exceptionstrings, int &x1o, int &y1o,
                             int &x2o, int &y2o, int &scrollmode, bool &stoponnochange, QString &extras) const;

    // One step of the window `Handles` in `scrollmode`, sent only while it is the active window (ScrollInputs.h
    // says what each mode sends). With `dorepaint`, the step is followed by InducePartialRepaint; a step
    // that sends nothing (the wheel mode sideways) does not wait.
    void ScrollWindow_OneDown(int Handles, int scrollmode, bool dorepaint);
    void ScrollWindow_OneUp(int Handles, int scrollmode, bool dorepaint);
    void ScrollWindow_OneRight(int Handles, int scrollmode, bool dorepaint);
    void ScrollWindow_OneLeft(int Handles, int scrollmode, bool dorepaint);
    // A run to the left end or the top (RunToStartInputs); neither waits.
    void ScrollWindow_FullLeft(int Handles, int scrollmode);
    void ScrollWindow_FullTop(int Handles, int scrollmode);
    // Waits until the window has painted what a step left to paint: until two frames of it in a row are
    // equal, polling every 20 ms for about a second at most. The other one first makes the whole window
    // with everything inside it paint again.
    void InducePartialRepaint(int Handles);
    void ForceWinRectRedraw(int Handles);
    // A key (by its virtual-key code) pressed or released, or one wheel notch (VK_NEXT down, VK_PRIOR up,
    // any other key nothing), as if by the user, wherever the focus or the pointer is. A key still held
    // when the component goes is released then.
    void SimulateKeyDown(unsigned int MyKey);
    void SimulateKeyUp(unsigned int MyKey);
    void SimulateMouseEvent(unsigned int MyKey);
    // The height of a horizontal and the width of a vertical scroll bar in this program's style.
    static int Qz_GetSystemMetrics_YHScroll();
    static int Qz_GetSystemMetrics_XVScroll();

    // Where the scrolling capture's window comes from: the X11 window unless a test puts in its own. A
    // null window means there is no such window.
    using ScrollingWindowFactory = std::function<std::unique_ptr<ScrollingWindow>(CaptureScreen::WindowId)>;
    void setScrollingWindowFactory(ScrollingWindowFactory factory) { m_scrollingWindowFactory = std::move(factory); }

    // Whether any capture is running in this program.
    static bool isCapturing();

    // Readies the screen for the first capture (see CaptureScreen::prepare). The component does this by
    // itself once the program has had PrepareDelay milliseconds to start, so that the first capture
    // freezes the screen no slower than the later ones.
    void PrepareScreen();
    static constexpr int PrepareDelay = 500;

private:
    struct Session;
    // Starts a capture: before-capture event, main window hidden, the delay. nullptr while another one
    // runs. What it did is undone when the session goes, on every way out.
    std::unique_ptr<Session> beginCapture(bool fireBeforeEvent);
    std::unique_ptr<CaptureScreen> makeScreen() const;
    std::unique_ptr<ScrollingWindow> makeScrollingWindow(CaptureScreen::WindowId window) const;
    int pickWindow(CaptureScreen &screen);
    void scrollOnce(int Handles, ScrollStep step, int scrollmode, bool dorepaint);
    void runToStart(int Handles, ScrollStep towards, int scrollmode);
    X11SyntheticInput *keys();
    void recordForeground(const QRect &window);
    void recordCaptured(const QRect &rect);
    void showPrompt(QWidget *form, const char *prompt) const;
    std::unique_ptr<QImage> desktopAtOnce(CaptureScreen &screen, bool drawPointer);
    // The picture becomes Bitmap; the caller's copy, the clipboard, the after-capture event and the count.
    std::unique_ptr<QImage> finish(const QImage &picture);
    void afterCaptureAndCount();
    // Makes the mode's form, hands it ShowHint and shows the prompt in it.
    template <class Form, class... Args>
    std::unique_ptr<Form> makeForm(const char *prompt, Args &&...args);
    template <class Form>
    std::unique_ptr<QImage> captureSquare();
    // The size of a fixed-size frame: no larger than the whole screen.
    QSize frameSizeFor(CaptureScreen &screen, int width, int height);
    QRect regionOnScreen(CaptureScreen &screen, const QRect &asked) const;
    void CopyToClipboard();

    bool fAutomatic = true;
    QImage fBitmap;
    int fDelay = 500;
    bool fMinimized = true;
    bool fShowHint = true;
    bool fShowCursor = false;
    int fMonitorNum = -1;
    int fWidth = 32;
    int fHeight = 32;
    bool fShowInfoDialog = false;
    QString fVersion = QStringLiteral("6.0");
    int fCaptureCount = 0;
    int fObjectLeft = 0;
    int fObjectTop = 0;
    int fObjectWidth = 0;
    int fObjectHeight = 0;
    int fObjectRLeft = 0;
    int fObjectRTop = 0;
    int fObjectRWidth = 0;
    int fObjectRHeight = 0;

    QPointer<QWidget> m_mainWindow;
    ScreenFactory m_screenFactory;
    ScrollingWindowFactory m_scrollingWindowFactory;
    std::unique_ptr<X11SyntheticInput> m_keys;
};
