#pragma once

#include <QImage>
#include <QPoint>

typedef struct _XDisplay Display;

// The mouse pointer as the screen shows it.
struct X11CursorImage
{
    QImage image; // ARGB32 premultiplied; null when the server cannot tell
    QPoint hotSpot; // the pixel of `image` that points
    QPoint position; // where the hot spot is, root coordinates (device pixels)
};

// Reads the current pointer picture (XFixes).
X11CursorImage X11ReadCursorImage(Display *display);
