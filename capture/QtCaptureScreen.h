#pragma once

#include "capture/CaptureScreen.h"

// The desktop through Qt's screens, where there is no X server to ask (another windowing system, or
// none at all). Slower and without input grabs, but the capture still works.
class QtCaptureScreen : public CaptureScreen
{
public:
    QList<QRect> monitors() override;
    QPoint pointerPosition() override;
    QImage grab(const QRect &rect) override;
    QRect foregroundWindowRect() override;
    void movePointerBy(int dx, int dy) override;
    std::unique_ptr<InputGrab> grabInput(QWidget *window) override;
    void flush() override;
};
