#pragma once

typedef struct _XDisplay Display;

// Takes the keyboard and the pointer for one of our windows while it lives. A window that bypasses the
// window manager is never given the focus by it, so a full-screen form must take the keyboard itself.
// Events still go to our windows as usual (owner events); only the rest of the desktop stops getting
// them. Another program may hold a grab for a moment (a menu closing): the grab is retried for a while.
// While the pointer is grabbed it shows the cursor of the window it is over (the form's own).
class X11InputGrab
{
public:
    X11InputGrab(Display *display, unsigned long window, int retryMilliseconds = 500);
    ~X11InputGrab();
    X11InputGrab(const X11InputGrab &) = delete;
    X11InputGrab &operator=(const X11InputGrab &) = delete;

private:
    Display *m_display;
    bool m_keyboard = false;
    bool m_pointer = false;
};
