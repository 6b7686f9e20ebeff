#include "platform/x11/X11Display.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

X11Display X11Display::application()
{
    X11Display result;
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        result.m_display = x11->display();
    return result;
}

X11Display X11Display::open(const char *name)
{
    X11Display result;
    if (Display *display = XOpenDisplay(name)) {
        result.m_owned.reset(display, [](Display *d) { XCloseDisplay(d); });
        result.m_display = display;
    }
    return result;
}

X11Display X11Display::applicationOrOpen()
{
    X11Display display = application();
    return display.isValid() ? display : open();
}

int X11Display::defaultScreen() const
{
    return DefaultScreen(m_display);
}

unsigned long X11Display::rootWindow() const
{
    return DefaultRootWindow(m_display);
}

void X11Display::sync() const
{
    if (m_display)
        XSync(m_display, False);
}
