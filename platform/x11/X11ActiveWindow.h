#pragma once

typedef struct _XDisplay Display;

// The top-level window that has the user's attention: the window manager's active window, or without a
// window manager the top-level window that holds the input focus. 0 when there is none.
unsigned long X11ActiveWindow(Display *display);

// Asks the window manager to bring `window` (a top-level window of ours) to the front with the keyboard,
// back from the task bar if it is there, keeping its size and whether it is maximised: as a task bar asks
// for it, which a window manager's focus-stealing guard lets through. False when no window manager runs.
bool X11BringToFront(Display *display, unsigned long window);

// Asks the window manager to minimise `window` (a top-level window of ours) to the task bar, as the
// window's own minimise button does: Qt learns of it from the window manager afterwards, while the program
// goes on. False when no window manager runs.
bool X11Minimise(Display *display, unsigned long window);
