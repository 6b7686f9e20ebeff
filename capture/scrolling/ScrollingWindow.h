#pragma once

#include "capture/scrolling/ScrollInputs.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

// The window that a scrolling capture scrolls and reads: another program's window on X11, a simulated one
// in the tests. Positions and sizes are in device pixels of the screen.
class ScrollingWindow
{
public:
    enum class Sent {
        Sent,
        // The window may no longer be sent anything: it is not the active window any more, or keys
        // stayed held. The capture stops.
        Refused,
    };

    virtual ~ScrollingWindow() = default;

    // The application's own window, without a window manager's frame.
    virtual QRect clientRect() = 0;
    // The whole window as the user sees it, with the frame.
    virtual QRect windowRect() = 0;
    // Its class names (WM_CLASS: the instance and the class); empty when it has none.
    virtual QStringList windowClass() = 0;

    // Brings the window to the front with the keyboard focus and puts the mouse pointer on the edge of
    // `area`, where the wheel turns what lies under it (WheelPoint). The pointer goes back where it was
    // when this object goes.
    virtual void takeOver(const QRect &area) = 0;
    // Sends `inputs` to the window, one after another.
    virtual Sent send(const QList<ScrollInput> &inputs) = 0;
    // What the screen shows in `area`, as Format_RGB32; a null image when the screen cannot be read.
    virtual QImage grab(const QRect &area) = 0;
    // Lets the window, and this program, go on working for `milliseconds`.
    virtual void pause(int milliseconds) = 0;
    // Makes the window, with everything inside it, paint all of itself again.
    virtual void redraw() = 0;
};
