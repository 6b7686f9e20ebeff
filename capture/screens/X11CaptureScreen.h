#pragma once

#include "capture/screens/CaptureScreen.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11ScreenGrabber.h"

// The desktop as the X server shows it, through Qt's own connection (grabs must come from the client
// that owns the capture form's window, or its events would go elsewhere).
class X11CaptureScreen : public CaptureScreen
{
public:
    explicit X11CaptureScreen(X11Display display);

    QList<QRect> monitors() override;
    QRect screenRect() override;
    QPoint pointerPosition() override;
    PointerPicture pointerPicture() override;
    QImage grab(const QRect &rect) override;
    WindowId foregroundWindow() override;
    WindowId windowAt(const QPoint &point, bool skipOwnWindows) override;
    bool windowExists(WindowId window) override;
    QRect windowRect(WindowId window, WindowPart part) override;
    QString windowText(WindowId window) override;
    void movePointerBy(int dx, int dy) override;
    std::unique_ptr<KeptPicture> keep(const QRect &rect) override;
    std::unique_ptr<InputGrab> grabInput(QWidget *window) override;
    void flush() override;
    void prepare() override;

private:
    X11Display m_display;
    X11ScreenGrabber m_grabber;
};
