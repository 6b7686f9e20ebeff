#include "platform/x11/X11Monitors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace {

QByteArray atomName(Display *display, Atom atom)
{
    if (atom == None)
        return {};
    std::unique_ptr<char, int (*)(void *)> name(XGetAtomName(display, atom), XFree);
    return name ? QByteArray(name.get()) : QByteArray();
}

} // namespace

QList<X11Monitor> X11Monitors(Display *display)
{
    QList<X11Monitor> monitors;
    if (!display)
        return monitors;
    const Window root = DefaultRootWindow(display);

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        std::unique_ptr<XRRMonitorInfo, void (*)(XRRMonitorInfo *)> infos(
            XRRGetMonitors(display, root, True, &count), XRRFreeMonitors);
        for (int i = 0; infos && i < count; ++i) {
            const XRRMonitorInfo &info = infos.get()[i];
            if (info.width <= 0 || info.height <= 0)
                continue;
            X11Monitor monitor{atomName(display, info.name), QRect(info.x, info.y, info.width, info.height),
                               bool(info.primary)};
            if (monitor.primary)
                monitors.prepend(monitor);
            else
                monitors.append(monitor);
        }
    }
    if (monitors.isEmpty()) {
        const int screen = DefaultScreen(display);
        monitors.append(
            {QByteArray("default"), QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)), true});
    }
    return monitors;
}
