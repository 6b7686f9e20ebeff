#include "platform/x11/X11ServerPicture.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <bit>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xproto.h>

namespace {

int maskShift(unsigned long mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

unsigned long pixelOf(QRgb colour, const Visual *visual)
{
    const auto scaled = [](int value, unsigned long mask) {
        const unsigned long maximum = mask >> maskShift(mask);
        return ((unsigned long)value * maximum / 255) << maskShift(mask);
    };
    return scaled(qRed(colour), visual->red_mask) | scaled(qGreen(colour), visual->green_mask)
        | scaled(qBlue(colour), visual->blue_mask);
}

} // namespace

// Hands the exposures of the picture's window, which arrive on Qt's connection, to the picture.
class X11ServerPicture::ExposeFilter : public QAbstractNativeEventFilter
{
public:
    ExposeFilter(unsigned long window, std::function<void(const QRect &)> exposed)
        : m_window(window)
        , m_exposed(std::move(exposed))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ExposeFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_EXPOSE)
            return false;
        const auto *expose = static_cast<const xcb_expose_event_t *>(message);
        if (expose->window != m_window)
            return false;
        if (m_exposed)
            m_exposed(QRect(expose->x, expose->y, expose->width, expose->height));
        return true;
    }

private:
    unsigned long m_window;
    std::function<void(const QRect &)> m_exposed;
};

X11ServerPicture::X11ServerPicture(X11Display display, const QRect &rect)
    : m_display(std::move(display))
    , m_reader(m_display)
    , m_size(rect.size())
{
    if (!m_display.isValid() || rect.isEmpty())
        return;
    Display *dpy = m_display;
    const int screen = m_display.defaultScreen();
    const Window root = m_display.rootWindow();
    // A pixmap of a whole monitor may be more than the server can hold.
    X11ErrorTrap trap(dpy);
    const Pixmap pixmap = XCreatePixmap(dpy, root, unsigned(rect.width()), unsigned(rect.height()),
                                        unsigned(DefaultDepth(dpy, screen)));
    XGCValues values;
    // Copied as the screen shows it, every window over the root included.
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    values.foreground = BlackPixel(dpy, screen);
    const GC gc = XCreateGC(dpy, pixmap, GCSubwindowMode | GCGraphicsExposures | GCForeground, &values);
    if (trap.failed()) {
        XFreeGC(dpy, gc);
        XFreePixmap(dpy, pixmap);
        return;
    }
    m_pixmap = pixmap;
    m_gc = gc;
    m_rect = rect;
    // Under a compositing manager a window shows nothing of the screen until it is painted: the copy
    // must be there to paint it with when it appears.
    if (compositingManagerRuns())
        freezeNow();
}

bool X11ServerPicture::compositingManagerRuns() const
{
    Display *dpy = m_display;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_display.defaultScreen());
    return XGetSelectionOwner(dpy, XInternAtom(dpy, name.constData(), False)) != None;
}

void X11ServerPicture::freezeNow()
{
    if (!isValid() || m_copied)
        return;
    Display *dpy = m_display;
    const GC gc = static_cast<GC>(m_gc);
    const QRect inside = m_rect & m_reader.rootRect();
    if (inside != m_rect)
        XFillRectangle(dpy, m_pixmap, gc, 0, 0, unsigned(m_rect.width()), unsigned(m_rect.height()));
    if (!inside.isEmpty())
        XCopyArea(dpy, m_display.rootWindow(), m_pixmap, gc, inside.x(), inside.y(), unsigned(inside.width()),
                  unsigned(inside.height()), inside.x() - m_rect.x(), inside.y() - m_rect.y());
    m_copied = true;
}

X11ServerPicture::~X11ServerPicture()
{
    m_exposeFilter.reset();
    Display *dpy = m_display;
    if (!dpy)
        return;
    if (m_window)
        XDestroyWindow(dpy, m_window);
    if (m_gc)
        XFreeGC(dpy, static_cast<GC>(m_gc));
    if (m_pixmap)
        XFreePixmap(dpy, m_pixmap);
    XFlush(dpy);
}

QImage X11ServerPicture::read(const QRect &part)
{
    if (!isValid())
        return {};
    freezeNow();
    return m_reader.grabFrom(m_pixmap, m_size, part, X11ScreenGrabber::PadByte::Opaque);
}

bool X11ServerPicture::showIn(unsigned long parent, std::function<void(const QRect &)> exposed)
{
    if (!isValid() || m_window || !parent)
        return false;
    Display *dpy = m_display;
    const int screen = m_display.defaultScreen();
    XSetWindowAttributes attributes;
    // Without the copy yet, the window paints nothing when it appears and shows what the screen showed
    // under it: the picture, which nothing else can draw over any more.
    attributes.background_pixmap = m_copied ? m_pixmap : None;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(dpy, screen);
    // Exposures only: the pointer's events go on to the parent, as if this window were not there.
    attributes.event_mask = ExposureMask;
    m_window = XCreateWindow(dpy, parent, 0, 0, unsigned(m_size.width()), unsigned(m_size.height()), 0,
                             DefaultDepth(dpy, screen), InputOutput, DefaultVisual(dpy, screen),
                             CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (!m_window)
        return false;
    m_exposeFilter = std::make_unique<ExposeFilter>(m_window, std::move(exposed));
    XLowerWindow(dpy, m_window);
    XMapWindow(dpy, m_window);
    return true;
}

void X11ServerPicture::parentMapped()
{
    if (!m_window || m_copied)
        return;
    // The screen under the window is the picture by now; what the window later shows again comes from
    // the copy.
    freezeNow();
    XSetWindowBackgroundPixmap(m_display, m_window, m_pixmap);
    XFlush(m_display);
}

void X11ServerPicture::draw(const QImage &image, const QPoint &at)
{
    if (!m_window || image.isNull())
        return;
    Display *dpy = m_display;
    const int screen = m_display.defaultScreen();
    Visual *visual = DefaultVisual(dpy, screen);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const bool direct = DefaultDepth(dpy, screen) >= 24 && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00
        && visual->blue_mask == 0xff && std::endian::native == std::endian::little;
    XImage *ximage = XCreateImage(dpy, visual, unsigned(DefaultDepth(dpy, screen)), ZPixmap, 0, nullptr,
                                  unsigned(rgb.width()), unsigned(rgb.height()), 32, 0);
    if (!ximage)
        return;
    std::vector<char> converted;
    if (direct && ximage->bits_per_pixel == 32) {
        // RGB32 is the visual's own layout: handed over as it is, in our byte order.
        ximage->byte_order = LSBFirst;
        ximage->bytes_per_line = int(rgb.bytesPerLine());
        ximage->data = reinterpret_cast<char *>(const_cast<uchar *>(rgb.constBits()));
    } else {
        converted.resize(std::size_t(ximage->bytes_per_line) * std::size_t(rgb.height()));
        ximage->data = converted.data();
        for (int y = 0; y < rgb.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                XPutPixel(ximage, x, y, pixelOf(row[x], visual));
        }
    }
    XPutImage(dpy, m_window, static_cast<GC>(m_gc), ximage, 0, 0, at.x(), at.y(), unsigned(rgb.width()),
              unsigned(rgb.height()));
    ximage->data = nullptr;
    XDestroyImage(ximage);
    XFlush(dpy);
}

void X11ServerPicture::restore(const QRegion &region)
{
    if (!m_window)
        return;
    Display *dpy = m_display;
    for (const QRect &rect : region)
        XClearArea(dpy, m_window, rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()), False);
    XFlush(dpy);
}
