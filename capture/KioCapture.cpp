#include "capture/KioCapture.h"

#include "capture/CaptureTheRect.h"
#include "capture/PixelFormatFix.h"
#include "capture/promptdialog.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

bool s_capturing = false;

const char *const SelectionPrompt = "按下鼠标左键并开始拖动，拖动范围内的内容即为图片抓取内容。";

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

} // namespace

TKioScreenCapture::TKioScreenCapture(QObject *aOwner)
    : QObject(aOwner)
{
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

void TKioScreenCapture::waitDelay(CaptureScreen &screen)
{
    // Let a window that is being hidden or minimised leave the screen: its requests must reach the
    // display and the window manager must get to answer them, which a blocking sleep would prevent.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    screen.flush();
    if (fDelay <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(fDelay, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    screen.flush();
}

std::unique_ptr<QImage> TKioScreenCapture::CaptureSelection()
{
    if (s_capturing)
        return nullptr;
    CapturingFlag capturing;

    if (OnBeforeCapture)
        OnBeforeCapture(this);
    std::unique_ptr<CaptureScreen> screen = m_screenFactory ? m_screenFactory() : CaptureScreen::createDefault();
    MainWindowHider hider(fMinimized ? mainWindow() : nullptr);
    waitDelay(*screen);

    std::unique_ptr<TCaptureRectForm> form;
    QRect foreground;
    {
        OverrideCursor wait(Qt::WaitCursor);
        foreground = screen->foregroundWindowRect();
        fObjectLeft = foreground.left();
        fObjectTop = foreground.top();
        fObjectWidth = foreground.width();
        fObjectHeight = foreground.height();

        form = std::make_unique<TCaptureRectForm>(*screen, fMonitorNum);
        form->ShowHint = fShowHint;
        if (fShowInfoDialog) {
            auto *hint = new TfrmPosition(form.get());
            hint->Label1->setText(QString::fromUtf8(SelectionPrompt));
            hint->placeInForm();
            hint->show();
            hint->raise();
        }
    }

    if (form->exec() != TCaptureRectForm::mrOk)
        return nullptr;

    const SelectionRect rect = form->fRect();
    fObjectRLeft = rect.Left;
    fObjectRTop = rect.Top;
    fObjectRWidth = rect.Right - rect.Left;
    fObjectRHeight = rect.Bottom - rect.Top;
    auto result = std::make_unique<QImage>();
    fObjectLeft = form->ScreenToBitmapX(foreground.left());
    fObjectTop = form->ScreenToBitmapY(foreground.top());
    fBitmap = form->RectBitmap;
    FixPixelFormat(fBitmap);
    *result = fBitmap;
    FixPixelFormat(*result);
    // An empty picture has nothing to give the clipboard; what the user had there stays.
    if (fAutomatic && !fBitmap.isNull())
        CopyToClipboard();
    if (OnAfterCapture)
        OnAfterCapture(this);
    ++fCaptureCount;
    CaptureCount = fCaptureCount;
    return result;
}
