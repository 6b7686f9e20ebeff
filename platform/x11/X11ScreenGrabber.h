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
    // The fourth byte of a 32-bit pixel is undefined on a 24-bit screen. Opaque sets it as QImage's
    // RGB32 expects; AsIs saves that pass over the whole picture for a caller that only paints the
    // picture and converts parts of it, both of which read RGB32 as opaque anyway.
    enum class PadByte { Opaque, AsIs };

    explicit X11ScreenGrabber(X11Display display, Method method = Method::Automatic);

    // The root window's area `rect` as Format_RGB32. Whatever lies outside the root comes back black,
    // so a rectangle running off the screen never raises an X error. A null image when the server
    // refuses even the fall-back.
    QImage grab(const QRect &rect, PadByte padByte = PadByte::Opaque);
    // The same from another drawable of the screen's depth (a pixmap) of `size`.
    QImage grabFrom(unsigned long drawable, const QSize &size, const QRect &rect, PadByte padByte = PadByte::Opaque);

    // Makes the next grab of `rect` (a monitor, say) as quick as the ones after it: the shared memory it
    // needs is made and faulted in on both sides now, by a grab whose picture is dropped. Nothing is done
    // when that memory is ready already, or without shared memory.
    void prepare(const QRect &rect);

    // The size of the root window.
    QRect rootRect() const;
    // Whether the last grab went through shared memory.
    bool lastGrabUsedShm() const { return m_lastUsedShm; }

private:
    QImage grabInside(unsigned long drawable, const QRect &rect, PadByte padByte);
    QImage grabShm(unsigned long drawable, const QRect &rect, PadByte padByte);
    QImage grabGetImage(unsigned long drawable, const QRect &rect, PadByte padByte);

    X11Display m_display;
    bool m_shmUsable = false;
    bool m_lastUsedShm = false;
};
