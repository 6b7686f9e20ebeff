#pragma once

#include "platform/x11/X11Display.h"

#include <QImage>
#include <QRect>

// Reads what the screen shows, in device pixels of the root window. MIT-SHM lets the server write the
// picture straight into our memory; where it cannot (a remote display, no extension) XGetImage does.
class X11ScreenGrabber
{
public:
    enum class Method { Automatic, GetImage };

    explicit X11ScreenGrabber(X11Display display, Method method = Method::Automatic);

    // The root window's area `rect` as Format_RGB32. Whatever lies outside the root comes back black,
    // so a rectangle running off the screen never raises an X error. A null image when the server
    // refuses even the fall-back.
    QImage grab(const QRect &rect);

    // The size of the root window.
    QRect rootRect() const;
    // Whether the last grab went through shared memory.
    bool lastGrabUsedShm() const { return m_lastUsedShm; }

private:
    QImage grabInside(const QRect &rect);
    QImage grabShm(const QRect &rect);
    QImage grabGetImage(const QRect &rect);

    X11Display m_display;
    bool m_shmUsable = false;
    bool m_lastUsedShm = false;
};
