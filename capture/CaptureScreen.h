#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <memory>

class QWidget;

// What the capture forms need of the desktop. Every position and size is in device pixels of the
// virtual screen, whatever the display scale. The X11 screen serves the program; tests put in their own.
class CaptureScreen
{
public:
    // Holds the keyboard and the pointer for a capture form while it lives.
    class InputGrab
    {
    public:
        virtual ~InputGrab() = default;
    };

    virtual ~CaptureScreen() = default;

    // The monitors, in the order that MonitorNum counts them.
    virtual QList<QRect> monitors() = 0;
    virtual QPoint pointerPosition() = 0;
    // What the screen shows in `rect`, as Format_RGB32; black where `rect` runs off the screen. A null
    // image when the screen cannot be read. The fourth byte of each pixel may be left as the screen had
    // it: the picture is only painted and converted, which both read RGB32 as opaque.
    virtual QImage grab(const QRect &rect) = 0;
    // The outer rectangle of the window that has the user's attention; empty when there is none.
    virtual QRect foregroundWindowRect() = 0;
    // Moves the pointer by whole device pixels, as the user's hand would.
    virtual void movePointerBy(int dx, int dy) = 0;
    // Takes the keyboard and the pointer for `window`, which is shown already.
    virtual std::unique_ptr<InputGrab> grabInput(QWidget *window) = 0;
    // Makes everything asked of the display so far (hiding a window, say) take effect before going on.
    virtual void flush() = 0;

    // The X11 screen when the application runs on X11, otherwise one that asks Qt's screens.
    static std::unique_ptr<CaptureScreen> createDefault();
};
