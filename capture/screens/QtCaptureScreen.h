#pragma once

#include "capture/screens/CaptureScreen.h"

// The desktop through Qt's screens, where there is no X server to ask (another windowing system, or
// none at all). Slower and without input grabs, but the capture still works; the only windows it knows
// are this program's own, and it cannot read the pointer's picture.
class QtCaptureScreen : public CaptureScreen
{
public:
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
    std::unique_ptr<InputGrab> grabInput(QWidget *window) override;
    void flush() override;
};
