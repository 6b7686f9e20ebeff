#include "platform/x11/X11ActiveWindow.h"

#include "platform/x11/X11ErrorTrap.h"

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

Window topLevelOf(Display *display, Window window)
{
    const Window root = DefaultRootWindow(display);
    while (window && window != root) {
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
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
    const Window topLevel = topLevelOf(display, focus);
    return trap.failed() ? 0 : topLevel;
}

QRect X11WindowFrameRect(Display *display, unsigned long window)
{
    if (!display || !window)
        return {};
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    QRect rect(rootX, rootY, attributes.width, attributes.height);
    const QList<long> extents = longProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents.size() == 4)
        rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    return trap.failed() ? QRect() : rect;
}
