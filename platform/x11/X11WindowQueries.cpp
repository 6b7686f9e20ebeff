#include "platform/x11/X11WindowQueries.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

QList<Window> childrenOf(Display *display, Window window, Window *parent = nullptr)
{
    Window root = 0, parentWindow = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QList<Window> result;
    if (!XQueryTree(display, window, &root, &parentWindow, &children, &count))
        return result;
    for (unsigned int i = 0; i < count; ++i)
        result.append(children[i]);
    if (children)
        XFree(children);
    if (parent)
        *parent = parentWindow;
    return result;
}

bool hasWmState(Display *display, Window window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data)
            == Success
        && type != None;
    if (data)
        XFree(data);
    return found;
}

QRect rectOnRoot(Display *display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

} // namespace

bool X11WindowExists(Display *display, unsigned long window)
{
    if (!display || !window)
        return false;
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && !trap.failed();
}

unsigned long X11TopLevelWindow(Display *display, unsigned long window)
{
    if (!display || !window)
        return 0;
    X11ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    while (window && window != root) {
        Window parent = 0;
        childrenOf(display, window, &parent);
        if (parent == 0)
            return 0;
        if (parent == root)
            return trap.failed() ? 0 : window;
        window = parent;
    }
    return 0;
}

unsigned long X11ClientWindow(Display *display, unsigned long window)
{
    if (!display || !window)
        return window;
    X11ErrorTrap trap(display);
    QList<Window> level{window};
    // A frame holds its client a level or two down.
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<Window> next;
        for (Window candidate : std::as_const(level)) {
            if (hasWmState(display, candidate))
                return trap.failed() ? window : candidate;
            next += childrenOf(display, candidate);
        }
        level = next;
    }
    return window;
}

QRect X11WindowOuterRect(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    const unsigned long topLevel = X11TopLevelWindow(display, window);
    X11ErrorTrap trap(display);
    const QRect rect = rectOnRoot(display, topLevel ? topLevel : window);
    return trap.failed() ? QRect() : rect;
}

QRect X11WindowClientRect(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    const unsigned long topLevel = X11TopLevelWindow(display, window);
    const unsigned long client = topLevel == window ? X11ClientWindow(display, window) : window;
    X11ErrorTrap trap(display);
    const QRect rect = rectOnRoot(display, client);
    return trap.failed() ? QRect() : rect;
}

QStringList X11WindowClass(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    const unsigned long client = X11ClientWindow(display, window);
    X11ErrorTrap trap(display);
    XClassHint hint{};
    QStringList names;
    if (XGetClassHint(display, client, &hint)) {
        names << QString::fromLocal8Bit(hint.res_name) << QString::fromLocal8Bit(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return trap.failed() ? QStringList() : names;
}
