#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

typedef struct _XDisplay Display;

// Questions about the windows on the screen, ours and other programs'. A window may be gone by the time
// it is asked about: the answer is then the one for no window, never an X error.
//
// Under a window manager an application's top-level window (its client window, the one that carries
// WM_STATE) sits inside a frame of the window manager, a child of the root that also holds the title bar
// and the borders. Without a window manager the client window is a child of the root itself.

// Whether `window` names a window that exists.
bool X11WindowExists(Display *display, unsigned long window);

// The window that the user points at with the pointer at `rootPoint`: the deepest viewable window there.
// Where that is a top-level window or its client window, or the pointer is on a frame's title bar or
// border, it is the whole top-level window (the frame). Top-level windows that are, or hold, one of
// `skipped` are looked through. The root window when no window lies there.
unsigned long X11WindowAt(Display *display, const QPoint &rootPoint, const QList<unsigned long> &skipped = {});

// The child of the root that holds `window` (its frame, for a managed window); 0 when it is gone.
unsigned long X11TopLevelWindow(Display *display, unsigned long window);

// The application's window at or below `window`: the one that carries WM_STATE (found breadth first, as
// in a frame), or `window` itself when none does.
unsigned long X11ClientWindow(Display *display, unsigned long window);

// `window`'s rectangle in root coordinates (device pixels), inside its border. Empty when it is gone.
QRect X11WindowRect(Display *display, unsigned long window);

// The whole window as the user sees it: for a client window or a frame, the frame with the title bar and
// borders; for any other window, the window itself.
QRect X11WindowOuterRect(Display *display, unsigned long window);

// The application's own window without the window manager's frame (for a frame, its client window). The
// title bar and borders are left out; menus, tool bars and scroll bars that the application draws itself
// are part of it.
QRect X11WindowClientRect(Display *display, unsigned long window);

// The window's title: _NET_WM_NAME in UTF-8, or else WM_NAME, of its client window.
QString X11WindowText(Display *display, unsigned long window);

// The two names of WM_CLASS (instance, class) of its client window; empty when it has none.
QStringList X11WindowClass(Display *display, unsigned long window);
