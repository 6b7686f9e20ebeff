#include "platform/x11/X11InputGrab.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>

X11InputGrab::X11InputGrab(Display *display, unsigned long window, int retryMilliseconds)
    : m_display(display)
{
    if (!m_display || !window)
        return;
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!m_keyboard)
            m_keyboard = XGrabKeyboard(m_display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime)
                == GrabSuccess;
        if (!m_pointer)
            m_pointer = XGrabPointer(m_display, window, True,
                                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                     GrabModeAsync, None, None, CurrentTime)
                == GrabSuccess;
        if ((m_keyboard && m_pointer) || clock.elapsed() >= retryMilliseconds)
            break;
        QThread::msleep(10);
    }
    XFlush(m_display);
}

X11InputGrab::~X11InputGrab()
{
    if (!m_display)
        return;
    if (m_pointer)
        XUngrabPointer(m_display, CurrentTime);
    if (m_keyboard)
        XUngrabKeyboard(m_display, CurrentTime);
    XFlush(m_display);
}
