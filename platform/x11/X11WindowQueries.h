#pragma once

#include <QRect>
#include <QStringList>

typedef struct _XDisplay Display;

// What the scrolling capture asks about another program's window. A window may be gone by the time it is
// asked about: the answer is then the one for no window, never an X error.
//
// Under a window manager a program's top-level window (its client window, the one that carries WM_STATE)
// sits inside a frame, a child of the root that also holds the title bar and the borders. Without a window
// manager the client window is a child of the root itself.

bool X11WindowExists(Display *display, unsigned long window);

// The child of the root that holds `window` (its frame, for a managed window); 0 when it is gone.
unsigned long X11TopLevelWindow(Display *display, unsigned long window);

// The program's window at or below `window`: the one that carries WM_STATE, or `window` itself when none
// does.
unsigned long X11ClientWindow(Display *display, unsigned long window);

// The whole window as the user sees it: the top-level window that holds it, frame and all. Empty when it
// is gone.
QRect X11WindowOuterRect(Display *display, unsigned long window);

// The program's own window, without a frame (for a frame, its client window; for a window inside a
// program, that window). Menus, tool bars and scroll bars that the program draws itself are part of it.
QRect X11WindowClientRect(Display *display, unsigned long window);

// The two names of WM_CLASS (instance, class) of its client window; empty when it has none.
QStringList X11WindowClass(Display *display, unsigned long window);
