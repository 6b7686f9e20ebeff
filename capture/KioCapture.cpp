#include "capture/KioCapture.h"

#include "capture/forms/CaptureFreehand.h"
#include "capture/forms/CaptureIcon.h"
#include "capture/forms/CaptureSpecificRect.h"
#include "capture/forms/CaptureTheDesktop.h"
#include "capture/forms/CaptureTheObject.h"
#include "capture/forms/CaptureTheRect.h"
#include "capture/screens/MonitorChoice.h"
#include "capture/PixelFormatFix.h"
#include "capture/screens/PointerDrawing.h"
#include "capture/scrolling/ScrollingCapture.h"
#include "capture/forms/SelectionDimensions.h"
#include "capture/scrolling/X11ScrollingWindow.h"
#include "capture/forms/promptdialog.h"
#include "platform/x11/X11SyntheticInput.h"
#include "platform/x11/X11Windows.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <stdexcept>

namespace {

bool s_capturing = false;

const char *const SelectionPrompt = "按下鼠标左键并开始拖动，拖动范围内的内容即为图片抓取内容。";
const char *const DesktopPrompt = "按下鼠标左键并拖动，拖动范围内的内容即为抓取的图片内容";
const char *const ObjectPrompt
    = "Position the mouse cursor then click the left mouse button to capture an image of the selected object.";

const char *const PolygonPrompt
    = "Position the mouse to select a polygon area to capture then release the left mouse button.";
const char *const SquarePrompt = "Position the mouse cursor (with the mouse or keyboard arrows) then click the left mouse "
                                 "button or press the ENTER Key to capture an image of the the selection.";
const char *const FramePrompt = "Position the mouse cursor (with the mouse or keyboard arrows) then click the left mouse "
                                "button to capture an image of the the selection.";
const char *const DimensionsCaption = "Dimensions";
const char *const DimensionsPrompt = "Select capture dimensions.";

// The most of a window's title that a capture hands back.
constexpr int MaxWindowText = 15999;
// The pointer's size in a picture of the active window.
constexpr QSize ActiveWindowPointerSize(32, 32);

// Marks a capture as running, so that an event handled during the delay or the form's run (a hot key,
// a timer) cannot start a second one over it.
class CapturingFlag
{
public:
    CapturingFlag() { s_capturing = true; }
    ~CapturingFlag() { s_capturing = false; }
};

// Hides the main window for the capture and shows it again on every way out, a failure included.
class MainWindowHider
{
public:
    explicit MainWindowHider(QWidget *window)
        : m_window(window)
    {
        if (m_window) {
            m_wasVisible = m_window->isVisible();
            m_window->hide();
        }
    }
    ~MainWindowHider()
    {
        if (m_window && m_wasVisible)
            m_window->show();
    }
    MainWindowHider(const MainWindowHider &) = delete;
    MainWindowHider &operator=(const MainWindowHider &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasVisible = false;
};

class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};

// What a form cut from its frozen picture; throws when the display could not give the picture.
const QImage &CutPicture(const FrozenMonitorForm &form, const QImage &picture)
{
    if (form.readFailed())
        throw std::runtime_error(UnreadableScreenMessage);
    return picture;
}

QImage grabOrThrow(CaptureScreen &screen, const QRect &rect)
{
    QImage picture = screen.grab(rect);
    if (picture.isNull())
        throw std::runtime_error(UnreadableScreenMessage);
    return picture;
}

} // namespace

struct TKioScreenCapture::Session
{
    CapturingFlag capturing;
    std::unique_ptr<CaptureScreen> screen;
    std::optional<MainWindowHider> hider;
};

TKioScreenCapture::TKioScreenCapture(QObject *aOwner)
    : QObject(aOwner)
{
    // Later than the start-up's own work and the first painting of the windows.
    QTimer::singleShot(PrepareDelay, this, [this] { PrepareScreen(); });
}

TKioScreenCapture::~TKioScreenCapture() = default;

void TKioScreenCapture::ResetCaptureCount()
{
    fCaptureCount = 0;
    CaptureCount = 0;
}

QWidget *TKioScreenCapture::mainWindow() const
{
    if (m_mainWindow)
        return m_mainWindow;
    if (auto *owner = qobject_cast<QWidget *>(parent()))
        return owner->window();
    return nullptr;
}

bool TKioScreenCapture::isCapturing()
{
    return s_capturing;
}

void TKioScreenCapture::CopyToClipboard()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(fBitmap);
}

std::unique_ptr<CaptureScreen> TKioScreenCapture::makeScreen() const
{
    return m_screenFactory ? m_screenFactory() : CaptureScreen::createDefault();
}

void TKioScreenCapture::PrepareScreen()
{
    if (s_capturing)
        return;
    try {
        makeScreen()->prepare();
    } catch (const std::exception &) {
        // Nothing is lost: the first capture then readies the screen itself, a little slower.
    }
}

std::unique_ptr<TKioScreenCapture::Session> TKioScreenCapture::beginCapture(bool fireBeforeEvent)
{
    if (s_capturing)
        return nullptr;
    auto session = std::make_unique<Session>();
    if (fireBeforeEvent && OnBeforeCapture)
        OnBeforeCapture(this);
    session->screen = makeScreen();
    session->hider.emplace(fMinimized ? mainWindow() : nullptr);
    // The delay runs from here. Meanwhile a window that is being hidden or minimised leaves the screen:
    // its requests must reach the display and the window manager must get to answer them, which a
    // blocking sleep would prevent. What the program still does for its own windows (a repaint as the
    // main window goes) is done within the delay, not before it.
    QElapsedTimer waited;
    waited.start();
    FrozenMonitorForm::pause(0);
    session->screen->flush();
    if (const int left = fDelay - int(waited.elapsed()); left > 0) {
        FrozenMonitorForm::pause(left);
        session->screen->flush();
    }
    return session;
}

void TKioScreenCapture::recordForeground(const QRect &window)
{
    fObjectLeft = window.left();
    fObjectTop = window.top();
    fObjectWidth = window.width();
    fObjectHeight = window.height();
}

void TKioScreenCapture::recordCaptured(const QRect &rect)
{
    fObjectRLeft = rect.left();
    fObjectRTop = rect.top();
    fObjectRWidth = rect.width();
    fObjectRHeight = rect.height();
}

void TKioScreenCapture::showPrompt(QWidget *form, const char *prompt) const
{
    if (!fShowInfoDialog)
        return;
    auto *hint = new TfrmPosition(form);
    hint->setPrompt(QString::fromUtf8(prompt));
    hint->placeInForm();
    hint->show();
    hint->raise();
}

void TKioScreenCapture::afterCaptureAndCount()
{
    if (OnAfterCapture)
        OnAfterCapture(this);
    ++fCaptureCount;
    CaptureCount = fCaptureCount;
}

std::unique_ptr<QImage> TKioScreenCapture::finish(const QImage &picture)
{
    fBitmap = picture;
    FixPixelFormat(fBitmap);
    auto result = std::make_unique<QImage>(fBitmap);
    FixPixelFormat(*result);
    // An empty picture has nothing to give the clipboard; what the user had there stays.
    if (fAutomatic && !fBitmap.isNull())
        CopyToClipboard();
    afterCaptureAndCount();
    return result;
}

template <class Form, class... Args>
std::unique_ptr<Form> TKioScreenCapture::makeForm(const char *prompt, Args &&...args)
{
    // The form freezes the screen as it is made.
    OverrideCursor wait(Qt::WaitCursor);
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    form->ShowHint = fShowHint;
    showPrompt(form.get(), prompt);
    return form;
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureSelection()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;

    const QRect foreground = screen.foregroundWindowRect();
    recordForeground(foreground);
    std::unique_ptr<TCaptureRectForm> form = makeForm<TCaptureRectForm>(SelectionPrompt, screen, fMonitorNum);
    if (form->exec() != TCaptureRectForm::mrOk)
        return nullptr;

    const SelectionRect rect = form->fRect();
    recordCaptured(QRect(rect.Left, rect.Top, rect.width(), rect.height()));
    fObjectLeft = form->ScreenToBitmapX(foreground.left());
    fObjectTop = form->ScreenToBitmapY(foreground.top());
    return finish(CutPicture(*form, form->RectBitmap));
}

std::unique_ptr<QImage> TKioScreenCapture::desktopAtOnce(CaptureScreen &screen, bool drawPointer)
{
    recordForeground(screen.foregroundWindowRect());
    const CaptureScreen::PointerPicture pointer = screen.pointerPicture();
    const QList<QRect> monitors = screen.monitors();
    const int chosen = ChooseMonitor(monitors, fMonitorNum, pointer.position);
    if (chosen < 0)
        throw std::runtime_error(UnreadableScreenMessage);
    const QRect monitor = monitors[chosen];
    fObjectLeft -= monitor.left();
    fObjectTop -= monitor.top();
    QImage picture = grabOrThrow(screen, monitor);
    const QPoint at = pointer.position - monitor.topLeft();
    if (drawPointer && PointerFitsForDrawing(at, picture.size()))
        DrawPointer(picture, pointer, at);
    return finish(picture);
}

std::unique_ptr<QImage> TKioScreenCapture::SpeedCaptureDesktop()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    return desktopAtOnce(*session->screen, fShowCursor);
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureDesktop()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;
    if (!fShowCursor)
        return desktopAtOnce(screen, false);

    const QRect foreground = screen.foregroundWindowRect();
    recordForeground(foreground);
    TCaptureDesktopForm form(screen, fMonitorNum);
    showPrompt(&form, DesktopPrompt);
    if (form.exec() != TCaptureDesktopForm::mrOk)
        return nullptr;
    FrozenMonitorForm::pause(fDelay);
    const QRect monitor = form.monitorRect();
    fObjectLeft = foreground.left() - monitor.left();
    fObjectTop = foreground.top() - monitor.top();
    QImage picture = CutPicture(form, form.frozenPart(monitor));
    const CaptureScreen::PointerPicture pointer = screen.pointerPicture();
    DrawPointer(picture, pointer, pointer.position - monitor.topLeft());
    return finish(picture);
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureWholeDesktop()
{
    std::unique_ptr<Session> session = beginCapture(false);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;
    const QRect whole = screen.screenRect();
    recordForeground(screen.foregroundWindowRect());
    fObjectLeft -= whole.left();
    fObjectTop -= whole.top();
    const CaptureScreen::PointerPicture pointer = screen.pointerPicture();
    QImage picture = grabOrThrow(screen, whole);
    const QPoint at = pointer.position - whole.topLeft();
    if (fShowCursor && PointerFitsForDrawing(at, picture.size()))
        DrawPointer(picture, pointer, at);
    return finish(picture);
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureActiveWindow()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;
    const CaptureScreen::WindowId window = screen.foregroundWindow();
    // Only what lies on the screen can be read.
    const QRect rect = window ? screen.windowRect(window, CaptureScreen::WindowPart::Whole) & screen.screenRect()
                              : QRect();
    QImage picture;
    if (!rect.isEmpty()) {
        picture = grabOrThrow(screen, rect);
        if (fShowCursor) {
            const CaptureScreen::PointerPicture pointer = screen.pointerPicture();
            DrawPointer(picture, pointer, pointer.position - rect.topLeft(), ActiveWindowPointerSize);
        }
    }
    return finish(picture);
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureObject()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;
    std::unique_ptr<QImage> result;
    {
        std::unique_ptr<TCaptureObjectForm> form = makeForm<TCaptureObjectForm>(ObjectPrompt, screen, fMonitorNum);
        if (form->exec() == TCaptureObjectForm::mrOk) {
            const QRect rect = form->pointedRect() & screen.screenRect();
            recordCaptured(rect);
            fBitmap = CutPicture(*form, form->frozenPart(rect));
            FixPixelFormat(fBitmap);
            result = std::make_unique<QImage>(fBitmap);
        }
    }
    // A form closed without a pick still ends with the event and the count, but the clipboard keeps
    // what the user had there rather than the picture of an earlier capture.
    if (result && fAutomatic && !fBitmap.isNull())
        CopyToClipboard();
    afterCaptureAndCount();
    return result;
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureObjectByHWND(int Handles, QString &scrapetext, bool onlygrabclient)
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;
    const CaptureScreen::WindowId window = Handles > 0 ? CaptureScreen::WindowId(Handles) : 0;
    if (!window || !screen.windowExists(window))
        return std::make_unique<QImage>();
    scrapetext = screen.windowText(window).left(MaxWindowText);
    const QRect rect = screen.windowRect(window, onlygrabclient ? CaptureScreen::WindowPart::Client
                                                                : CaptureScreen::WindowPart::Whole)
        & screen.screenRect();
    recordCaptured(rect);
    return finish(rect.isEmpty() ? QImage() : grabOrThrow(screen, rect));
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureObjectByTControlp(const QWidget *tcontrolp, QString &scrapetext)
{
    CaptureScreen::WindowId window = 0;
    if (tcontrolp) {
        const QPoint corner = CaptureScreen::toDevice(tcontrolp->mapToGlobal(QPoint(0, 0)));
        window = makeScreen()->windowAt(corner, false);
    }
    return CaptureObjectByHWND(int(window), scrapetext, false);
}

int TKioScreenCapture::LetUserPicksWindowHandle()
{
    if (s_capturing)
        return 0;
    CapturingFlag capturing;
    std::unique_ptr<CaptureScreen> screen = makeScreen();
    return pickWindow(*screen);
}

int TKioScreenCapture::pickWindow(CaptureScreen &screen)
{
    TCaptureObjectForm form(screen, fMonitorNum);
    return form.exec() == TCaptureObjectForm::mrOk ? int(form.pointedWindow()) : 0;
}

std::unique_ptr<QImage> TKioScreenCapture::CapturePolygon()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    std::unique_ptr<TCaptureFreehandForm> form = makeForm<TCaptureFreehandForm>(PolygonPrompt, *session->screen);
    if (form->exec() != TCaptureFreehandForm::mrOk)
        return nullptr;
    return finish(form->fCapBMP);
}

template <class Form>
std::unique_ptr<QImage> TKioScreenCapture::captureSquare()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    std::unique_ptr<Form> form = makeForm<Form>(SquarePrompt, *session->screen);
    if (form->exec() != Form::mrOk)
        return nullptr;
    return finish(CutPicture(*form, form->RectBitmap));
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureSmallIcon()
{
    return captureSquare<TCaptureSmallIconForm>();
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureIcon()
{
    return captureSquare<TCaptureIconForm>();
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureLargeIcon()
{
    return captureSquare<TCaptureLargeIconForm>();
}

QSize TKioScreenCapture::frameSizeFor(CaptureScreen &screen, int width, int height)
{
    // A frame larger than the whole screen could only frame black beyond it, at any memory cost.
    const QSize whole = screen.screenRect().size();
    const QSize size(std::min(width, whole.width()), std::min(height, whole.height()));
    fWidth = size.width();
    fHeight = size.height();
    return size;
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureSpecificSize(int CaptureWidth, int CaptureHeight)
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    std::unique_ptr<TCaptureSpecificRectForm> form
        = makeForm<TCaptureSpecificRectForm>(FramePrompt, *session->screen, fMonitorNum);
    const QSize size = frameSizeFor(*session->screen, CaptureWidth, CaptureHeight);
    form->setCaptureSize(size.width(), size.height());
    if (form->exec() != TCaptureSpecificRectForm::mrOk)
        return nullptr;
    return finish(CutPicture(*form, form->RectBitmap));
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureSpecificSizeSelection()
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    // The screen freezes before the dialog comes up.
    std::unique_ptr<TCaptureSpecificRectForm> form;
    {
        OverrideCursor wait(Qt::WaitCursor);
        form = std::make_unique<TCaptureSpecificRectForm>(*session->screen, fMonitorNum);
        form->freezeNow();
    }
    TfrmPosition *hint = nullptr;
    if (fShowInfoDialog) {
        hint = new TfrmPosition(form.get());
        hint->setCaption(QString::fromUtf8(DimensionsCaption));
        hint->setPrompt(QString::fromUtf8(DimensionsPrompt));
        hint->placeInForm();
    }
    TSelectionDimensionForm dialog;
    if (dialog.exec() != QDialog::Accepted) {
        if (QWidget *window = mainWindow()) {
            if (fMinimized)
                window->showNormal();
            else
                window->show();
        }
        return nullptr;
    }
    if (hint && TfrmPosition::openWindow() == hint)
        hint->setPrompt(QString::fromUtf8(SquarePrompt));
    const QSize size = frameSizeFor(*session->screen, dialog.edWidth->value(), dialog.EdHeight->value());
    form->setCaptureSize(size.width(), size.height());
    form->ShowHint = fShowHint;
    if (form->exec() != TCaptureSpecificRectForm::mrOk)
        return nullptr;
    const SelectionRect rect = form->fRect;
    recordCaptured(QRect(rect.Left, rect.Top, rect.width(), rect.height()));
    return finish(CutPicture(*form, form->RectBitmap));
}

QRect TKioScreenCapture::regionOnScreen(CaptureScreen &screen, const QRect &asked) const
{
    // Only what lies on the screen can be read.
    return asked.isValid() ? asked & screen.screenRect() : QRect();
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureSpecificRegion(int CaptureX, int CaptureY, int CaptureWidth,
                                                                 int CaptureHeight)
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;
    const QList<QRect> monitors = screen.monitors();
    const int chosen = ChooseMonitor(monitors, fMonitorNum, screen.pointerPosition());
    if (chosen < 0)
        throw std::runtime_error(UnreadableScreenMessage);
    const QRect region = regionOnScreen(
        screen, QRect(monitors[chosen].topLeft() + QPoint(CaptureX, CaptureY), QSize(CaptureWidth, CaptureHeight)));
    // The size taken: as asked when that is no size at all, nothing when the region lies off the screen.
    fWidth = region.isEmpty() ? std::min(CaptureWidth, 0) : region.width();
    fHeight = region.isEmpty() ? std::min(CaptureHeight, 0) : region.height();
    return finish(region.isEmpty() ? QImage() : grabOrThrow(screen, region));
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureSpecificRegionPure(int CaptureX, int CaptureY, int CaptureWidth,
                                                                     int CaptureHeight)
{
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    CaptureScreen &screen = *session->screen;
    const QRect asked(CaptureX, CaptureY, CaptureWidth, CaptureHeight);
    const QRect region = regionOnScreen(screen, asked);
    const QRect taken = region.isEmpty() ? asked : region;
    // The foreground window's corner within the picture.
    recordForeground(screen.foregroundWindowRect());
    fObjectLeft -= taken.left();
    fObjectTop -= taken.top();
    recordCaptured(taken);
    return finish(region.isEmpty() ? QImage() : grabOrThrow(screen, region));
}

std::unique_ptr<ScrollingWindow> TKioScreenCapture::makeScrollingWindow(CaptureScreen::WindowId window) const
{
    if (m_scrollingWindowFactory)
        return m_scrollingWindowFactory(window);
    const X11Display display = X11Display::application();
    if (!window || !display.isValid() || !X11WindowExists(display, window))
        return nullptr;
    return std::make_unique<X11ScrollingWindow>(display, window);
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureObjectByHWND_AutoScroll(int Handles, int scrollmode,
                                                                         const QString &Exceptionstrings)
{
    if (s_capturing)
        return nullptr;
    // A mistyped line for the window's class is refused before the window is touched, the pointer moved or
    // anything waited for; a window the user picks is known only once picked.
    const auto refuseUnreadableLine = [&Exceptionstrings](ScrollingWindow *window) {
        const QString fault = window ? WindowExceptionsFault(Exceptionstrings, window->windowClass()) : QString();
        if (!fault.isEmpty())
            throw std::invalid_argument(fault.toStdString());
    };
    std::unique_ptr<ScrollingWindow> window = Handles ? makeScrollingWindow(CaptureScreen::WindowId(Handles)) : nullptr;
    refuseUnreadableLine(window.get());
    // The window must have time to come to the front and settle after the main window is gone.
    fDelay = qMax(fDelay, 1000);
    std::unique_ptr<Session> session = beginCapture(true);
    if (!session)
        return nullptr;
    if (!Handles) {
        const auto picked = CaptureScreen::WindowId(pickWindow(*session->screen));
        window = picked ? makeScrollingWindow(picked) : nullptr;
        refuseUnreadableLine(window.get());
    }
    const QRect windowRect = window ? window->windowRect() : QRect();
    if (windowRect.isEmpty())
        return std::make_unique<QImage>();

    const ScrollBarSizes sizes{Qz_GetSystemMetrics_XVScroll(), Qz_GetSystemMetrics_YHScroll()};
    const ScrollCaptureArea area = ScrollCaptureAreaFor(window->windowClass(), window->clientRect(), windowRect,
                                                        Exceptionstrings, scrollmode, sizes);
    recordCaptured(area.rect);
    if (area.rect.width() <= 0 || area.rect.height() <= 0) {
        ++fCaptureCount;
        CaptureCount = fCaptureCount;
        return nullptr;
    }
    window->takeOver(area.rect);
    ScrollingCapture capture(*window, area);
    const QImage picture = capture.run();
    if (capture.stopped())
        return nullptr;
    return finish(picture);
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureObjectByTControlp_AutoScroll(const QWidget *tcontrolp,
                                                                              int scrollmode,
                                                                              const QString &Exceptionstrings)
{
    CaptureScreen::WindowId window = 0;
    if (tcontrolp) {
        const QPoint corner = CaptureScreen::toDevice(tcontrolp->mapToGlobal(QPoint(0, 0)));
        window = makeScreen()->windowAt(corner, false);
    }
    // No window at all must not mean "let the user pick one".
    if (!window)
        return s_capturing ? nullptr : std::make_unique<QImage>();
    return CaptureObjectByHWND_AutoScroll(int(window), scrollmode, Exceptionstrings);
}

int TKioScreenCapture::CalcWindowExceptions(const QString &windowclassname, const QString &Exceptionstrings, int &x1o,
                                            int &y1o, int &x2o, int &y2o, int &scrollmode, bool &stoponnochange,
                                            QString &extras) const
{
    return ::CalcWindowExceptions(windowclassname, Exceptionstrings, x1o, y1o, x2o, y2o, scrollmode, stoponnochange,
                                  extras, {Qz_GetSystemMetrics_XVScroll(), Qz_GetSystemMetrics_YHScroll()});
}

void TKioScreenCapture::scrollOnce(int Handles, ScrollStep step, int scrollmode, bool dorepaint)
{
    const QList<ScrollInput> inputs = ScrollStepInputs(step, scrollmode);
    if (inputs.isEmpty())
        return;
    if (std::unique_ptr<ScrollingWindow> window = makeScrollingWindow(CaptureScreen::WindowId(Handles))) {
        window->send(inputs);
        if (dorepaint)
            SettledFrame(*window, window->clientRect(), QImage());
    }
}

void TKioScreenCapture::ScrollWindow_OneDown(int Handles, int scrollmode, bool dorepaint)
{
    scrollOnce(Handles, ScrollStep::Down, scrollmode, dorepaint);
}

void TKioScreenCapture::ScrollWindow_OneUp(int Handles, int scrollmode, bool dorepaint)
{
    scrollOnce(Handles, ScrollStep::Up, scrollmode, dorepaint);
}

void TKioScreenCapture::ScrollWindow_OneRight(int Handles, int scrollmode, bool dorepaint)
{
    scrollOnce(Handles, ScrollStep::Right, scrollmode, dorepaint);
}

void TKioScreenCapture::ScrollWindow_OneLeft(int Handles, int scrollmode, bool dorepaint)
{
    scrollOnce(Handles, ScrollStep::Left, scrollmode, dorepaint);
}

void TKioScreenCapture::runToStart(int Handles, ScrollStep towards, int scrollmode)
{
    if (std::unique_ptr<ScrollingWindow> window = makeScrollingWindow(CaptureScreen::WindowId(Handles)))
        window->send(RunToStartInputs(towards, scrollmode));
}

void TKioScreenCapture::ScrollWindow_FullLeft(int Handles, int scrollmode)
{
    runToStart(Handles, ScrollStep::Left, scrollmode);
}

void TKioScreenCapture::ScrollWindow_FullTop(int Handles, int scrollmode)
{
    runToStart(Handles, ScrollStep::Up, scrollmode);
}

void TKioScreenCapture::InducePartialRepaint(int Handles)
{
    if (std::unique_ptr<ScrollingWindow> window = makeScrollingWindow(CaptureScreen::WindowId(Handles)))
        SettledFrame(*window, window->clientRect(), QImage());
}

void TKioScreenCapture::ForceWinRectRedraw(int Handles)
{
    if (std::unique_ptr<ScrollingWindow> window = makeScrollingWindow(CaptureScreen::WindowId(Handles))) {
        window->redraw();
        SettledFrame(*window, window->clientRect(), QImage());
    }
}

X11SyntheticInput *TKioScreenCapture::keys()
{
    if (!m_keys) {
        const X11Display display = X11Display::application();
        if (!display.isValid())
            return nullptr;
        m_keys = std::make_unique<X11SyntheticInput>(display);
    }
    return m_keys.get();
}

void TKioScreenCapture::SimulateKeyDown(unsigned int MyKey)
{
    if (const unsigned long keysym = X11KeysymOfVirtualKey(MyKey))
        if (X11SyntheticInput *input = keys())
            input->keyDown(keysym);
}

void TKioScreenCapture::SimulateKeyUp(unsigned int MyKey)
{
    if (const unsigned long keysym = X11KeysymOfVirtualKey(MyKey))
        if (X11SyntheticInput *input = keys())
            input->keyUp(keysym);
}

void TKioScreenCapture::SimulateMouseEvent(unsigned int MyKey)
{
    if (MyKey != VK_NEXT && MyKey != VK_PRIOR)
        return;
    if (X11SyntheticInput *input = keys())
        input->click(MyKey == VK_NEXT ? 5 : 4);
}

int TKioScreenCapture::Qz_GetSystemMetrics_YHScroll()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int TKioScreenCapture::Qz_GetSystemMetrics_XVScroll()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
