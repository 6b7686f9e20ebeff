#pragma once

#include <QPoint>

typedef struct _XDisplay Display;

// The mouse pointer in root coordinates (device pixels).
QPoint X11PointerPosition(Display *display);
// Moves the pointer by (dx, dy) from where it is, as a user's hand would: the windows under it get the
// motion event.
void X11MovePointerBy(Display *display, int dx, int dy);
