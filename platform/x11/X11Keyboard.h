#pragma once

typedef struct _XDisplay Display;

// The modifiers whose keys are held down at this moment (Shift, Control, Alt and the rest), as X modifier
// masks. A lock that is on (CapsLock, NumLock) counts only while its key is down. 0 without a display.
unsigned int X11HeldModifiers(Display *display);
