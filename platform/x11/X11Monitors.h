#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

typedef struct _XDisplay Display;

struct X11Monitor
{
    QByteArray name;
    QRect geometry; // device pixels, root coordinates
    bool primary = false;
};

// The monitors that RandR reports, the primary one first and the others in the server's order (the
// order in which Qt lists its screens). Without RandR monitors: one monitor, the whole root window.
QList<X11Monitor> X11Monitors(Display *display);
