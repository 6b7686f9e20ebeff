#include "platform/x11/X11Cursor.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

X11Cursor::X11Cursor(Display *display, unsigned int shape)
    : m_display(display)
{
    if (m_display)
        m_cursor = XCreateFontCursor(m_display, shape);
}

X11Cursor::~X11Cursor()
{
    if (m_display && m_cursor)
        XFreeCursor(m_display, m_cursor);
}

unsigned int X11Cursor::crosshairShape()
{
    return XC_crosshair;
}
