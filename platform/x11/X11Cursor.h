#pragma once

typedef struct _XDisplay Display;

// One of the X server's own font cursors (X11/cursorfont.h), freed with the object.
class X11Cursor
{
public:
    X11Cursor(Display *display, unsigned int shape);
    ~X11Cursor();
    X11Cursor(const X11Cursor &) = delete;
    X11Cursor &operator=(const X11Cursor &) = delete;

    unsigned long handle() const { return m_cursor; }

    static unsigned int crosshairShape();

private:
    Display *m_display;
    unsigned long m_cursor = 0;
};
