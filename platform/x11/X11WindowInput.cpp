#include "platform/x11/X11WindowInput.h"

#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11Windows.h"

#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool windowManagerRuns(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    const bool runs = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                         &format, &items, &after, &data)
            == Success
        && type == XA_WINDOW && items == 1;
    if (data)
        XFree(data);
    return runs;
}

void redrawTree(Display *display, Window window)
{
    XClearArea(display, window, 0, 0, 0, 0, True);
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        redrawTree(display, children[i]);
    if (children)
        XFree(children);
}

} // namespace

void X11ActivateWindow(Display *display, unsigned long window)
{
    const unsigned long topLevel = X11TopLevelWindow(display, window);
    if (!topLevel)
        return;
    X11ErrorTrap trap(display);
    if (windowManagerRuns(display)) {
        // The window manager acts for its windows; the request names the client window, as a pager would.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = X11ClientWindow(display, topLevel);
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XRaiseWindow(display, topLevel);
        XSetInputFocus(display, topLevel, RevertToParent, CurrentTime);
    }
    trap.failed();
}

bool X11IsActiveWindow(Display *display, unsigned long window)
{
    const unsigned long active = X11ActiveWindow(display);
    return active && X11TopLevelWindow(display, active) == X11TopLevelWindow(display, window);
}

void X11RedrawWindow(Display *display, unsigned long window)
{
    if (!display || !window)
        return;
    X11ErrorTrap trap(display);
    redrawTree(display, window);
    trap.failed();
}

X11WindowInput::X11WindowInput(X11Display display, unsigned long window, Pause pause)
    : m_display(display)
    , m_window(window)
    , m_pause(std::move(pause))
    , m_input(std::move(display))
{
}

bool X11WindowInput::activate()
{
    X11ActivateWindow(m_display, m_window);
    QElapsedTimer clock;
    clock.start();
    while (!isActive()) {
        if (clock.elapsed() > 1000)
            return false;
        m_pause(PollMilliseconds);
    }
    return true;
}

bool X11WindowInput::isActive() const
{
    return X11IsActiveWindow(m_display, m_window);
}

X11WindowInput::Result X11WindowInput::ready()
{
    QElapsedTimer clock;
    clock.start();
    while (m_input.modifierHeld()) {
        if (clock.elapsed() >= ModifierWaitMilliseconds)
            return Result::ModifierHeld;
        m_pause(PollMilliseconds);
    }
    // Checked last, after any wait: the user may have left the window meanwhile.
    return isActive() ? Result::Sent : Result::NotActive;
}

X11WindowInput::Result X11WindowInput::tapKey(unsigned long keysym)
{
    const Result result = ready();
    if (result == Result::Sent)
        m_input.tapKey(keysym);
    return result;
}

X11WindowInput::Result X11WindowInput::turnWheel(unsigned int button, const QPoint &rootPosition)
{
    const Result result = ready();
    if (result != Result::Sent)
        return result;
    if (X11PointerPosition(m_display) != rootPosition)
        m_input.movePointerTo(rootPosition);
    m_input.click(button);
    return result;
}
