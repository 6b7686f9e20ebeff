#pragma once

typedef struct _XDisplay Display;

// Catches the X errors of the requests made while it lives, instead of Xlib's default handler, which
// ends the process. Windows of other programs vanish at any moment, so every request on them runs
// inside a trap. Traps nest; the handler is process-wide, so use them on the GUI thread only.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display *display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    // Waits for the server to handle every request made so far and tells whether any of them failed.
    bool failed();

private:
    friend struct X11ErrorTrapAccess;
    Display *m_display;
    X11ErrorTrap *m_outer;
    int (*m_previousHandler)(Display *, void *);
    int m_errorCode = 0;
};
