#pragma once

typedef struct _XDisplay Display;

// The top-level window that has the user's attention: the window manager's active window, or without a
// window manager the top-level window that holds the input focus. 0 when there is none.
unsigned long X11ActiveWindow(Display *display);
