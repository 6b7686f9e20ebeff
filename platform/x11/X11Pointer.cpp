#include "platform/x11/X11Pointer.h"

#include <X11/Xlib.h>

QPoint X11PointerPosition(Display *display)
{
    if (!display)
        return {};
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    return QPoint(rootX, rootY);
}

void X11MovePointerBy(Display *display, int dx, int dy)
{
    if (!display)
        return;
    XWarpPointer(display, None, None, 0, 0, 0, 0, dx, dy);
    XFlush(display);
}
