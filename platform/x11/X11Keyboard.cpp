#include "platform/x11/X11Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

unsigned int X11HeldModifiers(Display *display)
{
    if (!display)
        return 0;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return 0;
    // The base modifiers are those of the keys that are down; latched and locked ones are not held.
    return state.base_mods;
}
