#include "platform/x11/X11Image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

void X11ImageDeleter::operator()(_XImage *image) const
{
    if (image)
        XDestroyImage(image);
}
