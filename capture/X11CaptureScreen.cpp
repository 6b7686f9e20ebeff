#include "capture/X11CaptureScreen.h"

#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11InputGrab.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11Pointer.h"

#include <QWidget>

namespace {

class X11FormGrab : public CaptureScreen::InputGrab
{
public:
    X11FormGrab(Display *display, unsigned long window)
        : m_grab(display, window)
    {
    }

private:
    X11InputGrab m_grab;
};

} // namespace

X11CaptureScreen::X11CaptureScreen(X11Display display)
    : m_display(std::move(display))
    , m_grabber(m_display)
{
}

QList<QRect> X11CaptureScreen::monitors()
{
    QList<QRect> rects;
    for (const X11Monitor &monitor : X11Monitors(m_display))
        rects.append(monitor.geometry);
    return rects;
}

QPoint X11CaptureScreen::pointerPosition()
{
    return X11PointerPosition(m_display);
}

QImage X11CaptureScreen::grab(const QRect &rect)
{
    // The capture form only paints the picture and converts what the user cuts from it, so the pass
    // that makes the whole monitor's pad bytes opaque is left out.
    return m_grabber.grab(rect, X11ScreenGrabber::PadByte::AsIs);
}

QRect X11CaptureScreen::foregroundWindowRect()
{
    return X11WindowFrameRect(m_display, X11ActiveWindow(m_display));
}

void X11CaptureScreen::movePointerBy(int dx, int dy)
{
    X11MovePointerBy(m_display, dx, dy);
}

std::unique_ptr<CaptureScreen::InputGrab> X11CaptureScreen::grabInput(QWidget *window)
{
    if (!window)
        return nullptr;
    return std::make_unique<X11FormGrab>(m_display.get(), window->winId());
}

void X11CaptureScreen::flush()
{
    m_display.sync();
}
