#include "platform/x11/X11Display.h"

#include "platform/x11/X11ShmPool.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

struct X11Display::Connection
{
    Connection(Display *display, bool owned)
        : display(display)
        , owned(owned)
        , pool(std::make_shared<X11ShmPool>(display))
    {
    }
    ~Connection()
    {
        // Qt closes its own connection when the application ends, maybe before this runs.
        pool->forgetDisplay(owned);
        if (owned)
            XCloseDisplay(display);
    }

    Display *display;
    bool owned;
    std::shared_ptr<X11ShmPool> pool;
};

namespace {

std::shared_ptr<X11Display::Connection> &applicationConnection()
{
    static std::shared_ptr<X11Display::Connection> connection;
    return connection;
}

} // namespace

X11Display X11Display::application()
{
    X11Display result;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return result;
    std::shared_ptr<Connection> &connection = applicationConnection();
    if (!connection || connection->display != display) {
        connection = std::make_shared<Connection>(display, false);
        // Past this point Qt's connection may be closed at any moment: let go of it.
        QObject::connect(qGuiApp, &QObject::destroyed, [] {
            if (applicationConnection())
                applicationConnection()->pool->forgetDisplay(false);
            applicationConnection().reset();
        });
    }
    result.m_connection = connection;
    return result;
}

X11Display X11Display::open(const char *name)
{
    X11Display result;
    if (Display *display = XOpenDisplay(name))
        result.m_connection = std::make_shared<Connection>(display, true);
    return result;
}

X11Display X11Display::applicationOrOpen()
{
    X11Display display = application();
    return display.isValid() ? display : open();
}

Display *X11Display::get() const
{
    return m_connection ? m_connection->display : nullptr;
}

int X11Display::defaultScreen() const
{
    return DefaultScreen(get());
}

unsigned long X11Display::rootWindow() const
{
    return DefaultRootWindow(get());
}

void X11Display::sync() const
{
    if (Display *display = get())
        XSync(display, False);
}

std::shared_ptr<X11ShmPool> X11Display::shmPool() const
{
    return m_connection ? m_connection->pool : nullptr;
}
