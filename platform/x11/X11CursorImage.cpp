#include "platform/x11/X11CursorImage.h"

#include "platform/x11/X11ErrorTrap.h"

#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

X11CursorImage X11ReadCursorImage(Display *display)
{
    X11CursorImage result;
    if (!display)
        return result;
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase))
        return result;
    X11ErrorTrap trap(display);
    std::unique_ptr<XFixesCursorImage, int (*)(void *)> cursor(XFixesGetCursorImage(display), XFree);
    if (!cursor || trap.failed() || cursor->width == 0 || cursor->height == 0)
        return result;
    QImage image(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    // The pixels come as longs, 64 bits each on 64-bit machines: copied one by one.
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = QRgb(cursor->pixels[y * image.width() + x] & 0xffffffffu);
    }
    result.image = image;
    result.hotSpot = QPoint(cursor->xhot, cursor->yhot);
    result.position = QPoint(cursor->x, cursor->y);
    return result;
}
