#include "platform/x11/X11ActiveWindow.h"

#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Windows.h"

#include <QList>

#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using XPtr = std::unique_ptr<unsigned char, int (*)(void *)>;

// Up to `count` 32-bit items of a CARDINAL or WINDOW property (Xlib hands them out as longs).
QList<long> longProperty(Display *display, Window window, const char *name, Atom type, long count)
{
    QList<long> values;
    Atom property = XInternAtom(display, name, True);
    if (property == None)
        return values;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0, bytesAfter = 0;
    unsigned char *raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &actualFormat, &items,
                           &bytesAfter, &raw)
            != Success)
        return values;
    XPtr data(raw, XFree);
    if (actualType != type || actualFormat != 32 || !data)
        return values;
    const long *items32 = reinterpret_cast<const long *>(data.get());
    for (unsigned long i = 0; i < items; ++i)
        values.append(items32[i]);
    return values;
}

} // namespace

unsigned long X11ActiveWindow(Display *display)
{
    if (!display)
        return 0;
    X11ErrorTrap trap(display);
    const QList<long> active = longProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    if (!active.isEmpty() && active.first() != 0)
        return Window(active.first());
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return 0;
    const Window topLevel = X11TopLevelWindow(display, focus);
    return trap.failed() ? 0 : topLevel;
}

namespace {

bool windowManagerRuns(Display *display)
{
    return !longProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).isEmpty();
}

} // namespace

bool X11BringToFront(Display *display, unsigned long window)
{
    if (!display || !window || !windowManagerRuns(display))
        return false;
    const Window root = DefaultRootWindow(display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // the request comes from a task bar or pager
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    return true;
}

bool X11Minimise(Display *display, unsigned long window)
{
    if (!display || !window || !windowManagerRuns(display))
        return false;
    XIconifyWindow(display, window, DefaultScreen(display));
    XFlush(display);
    return true;
}
