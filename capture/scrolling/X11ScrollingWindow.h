#pragma once

#include "capture/scrolling/ScrollingWindow.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "platform/x11/X11WindowInput.h"

#include <optional>

// A window on the X server (another program's, or one of ours) for the scrolling capture: its keys go
// through XTest while it is the active window, its wheel notches with the pointer on it, and its frames
// come from the screen. The pointer goes back where it was when this object goes.
class X11ScrollingWindow : public ScrollingWindow
{
public:
    X11ScrollingWindow(X11Display display, unsigned long window);
    ~X11ScrollingWindow() override;

    QRect clientRect() override;
    QRect windowRect() override;
    QStringList windowClass() override;
    void takeOver(const QRect &area) override;
    Sent send(const QList<ScrollInput> &inputs) override;
    QImage grab(const QRect &area) override;
    // Serves every event of this program meanwhile, so that a window of its own scrolls and paints too.
    void pause(int milliseconds) override;

    void redraw() override;

private:
    X11Display m_display;
    unsigned long m_window;
    X11ScreenGrabber m_grabber;
    X11WindowInput m_input;
    // Where the wheel turns the window: on this area's edges.
    std::optional<QRect> m_area;
    std::optional<QPoint> m_pointerBefore;
};
