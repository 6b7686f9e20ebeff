#include "platform/x11/X11ScreenGrabber.h"

#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Image.h"
#include "platform/x11/X11ShmPool.h"
#include "platform/x11/X11ShmSegment.h"

#include <QPainter>

#include <bit>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

bool isDirectBgrx(const XImage *image)
{
    return image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == LSBFirst
        && std::endian::native == std::endian::little;
}

// The pad byte of a 24-bit visual is undefined; QImage's RGB32 wants it opaque.
void makeOpaque(uchar *bits, qsizetype bytesPerLine, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + y * bytesPerLine);
        for (int x = 0; x < width; ++x)
            row[x] |= 0xff000000u;
    }
}

int maskShift(unsigned long mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

int component(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long value = (pixel & mask) >> maskShift(mask);
    const unsigned long maximum = mask >> maskShift(mask);
    return int(value * 255 / maximum);
}

// The reply to a read of a pixmap names no visual, and Xlib then clears the image's colour masks; a pixmap
// of the screen's depth holds its pixels as the screen's default visual does.
void keepScreenMasks(XImage *image, Display *display)
{
    if (image->red_mask || image->green_mask || image->blue_mask)
        return;
    const Visual *visual = DefaultVisual(display, DefaultScreen(display));
    image->red_mask = visual->red_mask;
    image->green_mask = visual->green_mask;
    image->blue_mask = visual->blue_mask;
}

// Any other TrueColor layout (16-bit displays, other byte orders): slow, but such servers are rare.
QImage convertGeneric(XImage *image)
{
    QImage result(image->width, image->height, QImage::Format_RGB32);
    for (int y = 0; y < image->height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = qRgb(component(pixel, image->red_mask), component(pixel, image->green_mask),
                          component(pixel, image->blue_mask));
        }
    }
    return result;
}

void freeXlibData(void *data)
{
    XFree(data);
}

// A grabbed picture holds its segment until it goes; then the segment serves the next grab.
struct ShmLease
{
    std::shared_ptr<X11ShmPool> pool;
    std::unique_ptr<X11ShmSegment> segment;
};

void endLease(void *info)
{
    std::unique_ptr<ShmLease> lease(static_cast<ShmLease *>(info));
    lease->pool->giveBack(std::move(lease->segment));
}

} // namespace

X11ScreenGrabber::X11ScreenGrabber(X11Display display, Method method)
    : m_display(std::move(display))
{
    if (m_display.isValid() && method == Method::Automatic) {
        int major = 0, minor = 0;
        Bool sharedPixmaps = False;
        m_shmUsable = XShmQueryExtension(m_display) && XShmQueryVersion(m_display, &major, &minor, &sharedPixmaps);
    }
}

QRect X11ScreenGrabber::rootRect() const
{
    if (!m_display.isValid())
        return {};
    const int screen = m_display.defaultScreen();
    return QRect(0, 0, DisplayWidth(m_display.get(), screen), DisplayHeight(m_display.get(), screen));
}

QImage X11ScreenGrabber::grab(const QRect &rect, PadByte padByte)
{
    if (!m_display.isValid())
        return {};
    return grabFrom(m_display.rootWindow(), rootRect().size(), rect, padByte);
}

QImage X11ScreenGrabber::grabFrom(unsigned long drawable, const QSize &size, const QRect &rect, PadByte padByte)
{
    m_lastUsedShm = false;
    if (!m_display.isValid() || rect.isEmpty())
        return {};
    const QRect inside = rect & QRect(QPoint(0, 0), size);
    if (inside == rect)
        return grabInside(drawable, rect, padByte);

    QImage result(rect.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    if (!inside.isEmpty()) {
        const QImage part = grabInside(drawable, inside, padByte);
        if (part.isNull())
            return {};
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(inside.topLeft() - rect.topLeft(), part);
    }
    return result;
}

void X11ScreenGrabber::prepare(const QRect &rect)
{
    const QRect inside = rect & rootRect();
    if (!m_shmUsable || inside.isEmpty())
        return;
    Display *display = m_display.get();
    const int screen = m_display.defaultScreen();
    const X11Image image(XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                         ZPixmap, nullptr, nullptr, inside.width(), inside.height()));
    if (!image || m_display.shmPool()->holds(std::size_t(image->bytes_per_line) * image->height))
        return;
    // Making the pad bytes opaque writes every page on our side, as the server's grab does on its side.
    if (grabShm(m_display.rootWindow(), inside, PadByte::Opaque).isNull())
        m_shmUsable = false;
}

QImage X11ScreenGrabber::grabInside(unsigned long drawable, const QRect &rect, PadByte padByte)
{
    if (m_shmUsable) {
        QImage image = grabShm(drawable, rect, padByte);
        if (!image.isNull()) {
            m_lastUsedShm = true;
            return image;
        }
        // The server cannot reach our memory (a remote display): stop trying.
        m_shmUsable = false;
    }
    return grabGetImage(drawable, rect, padByte);
}

QImage X11ScreenGrabber::grabShm(unsigned long drawable, const QRect &rect, PadByte padByte)
{
    Display *display = m_display.get();
    const int screen = m_display.defaultScreen();
    X11Image image(XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                   ZPixmap, nullptr, nullptr, rect.width(), rect.height()));
    if (!image)
        return {};
    std::shared_ptr<X11ShmPool> pool = m_display.shmPool();
    auto lease = std::make_unique<ShmLease>();
    lease->pool = pool;
    lease->segment = pool->take(std::size_t(image->bytes_per_line) * image->height);
    if (!lease->segment)
        return {};
    X11ShmSegment &segment = *lease->segment;
    XShmSegmentInfo info{};
    info.shmseg = segment.segmentId();
    info.shmid = segment.shmId();
    info.shmaddr = segment.address();
    image->data = segment.address();
    image->obdata = reinterpret_cast<char *>(&info);
    bool ok = false;
    {
        X11ErrorTrap trap(display);
        ok = XShmGetImage(display, drawable, image.get(), rect.x(), rect.y(), AllPlanes)
            && !trap.failed();
    }
    image->obdata = nullptr;
    image->data = nullptr;
    keepScreenMasks(image.get(), display);
    if (!ok) {
        pool->giveBack(std::move(lease->segment));
        return {};
    }

    uchar *bits = reinterpret_cast<uchar *>(segment.address());
    const qsizetype bytesPerLine = image->bytes_per_line;
    if (!isDirectBgrx(image.get())) {
        image->data = reinterpret_cast<char *>(bits);
        QImage result = convertGeneric(image.get());
        image->data = nullptr;
        pool->giveBack(std::move(lease->segment));
        return result;
    }
    if (padByte == PadByte::Opaque)
        makeOpaque(bits, bytesPerLine, rect.width(), rect.height());
    // The picture keeps the segment's memory: no copy of a whole monitor.
    return QImage(bits, rect.width(), rect.height(), bytesPerLine, QImage::Format_RGB32, &endLease, lease.release());
}

QImage X11ScreenGrabber::grabGetImage(unsigned long drawable, const QRect &rect, PadByte padByte)
{
    Display *display = m_display.get();
    X11ErrorTrap trap(display);
    X11Image image(XGetImage(display, drawable, rect.x(), rect.y(), rect.width(), rect.height(),
                             AllPlanes, ZPixmap));
    if (!image || trap.failed())
        return {};
    keepScreenMasks(image.get(), display);
    if (!isDirectBgrx(image.get()))
        return convertGeneric(image.get());
    const qsizetype bytesPerLine = image->bytes_per_line;
    uchar *bits = reinterpret_cast<uchar *>(image->data);
    image->data = nullptr;
    if (padByte == PadByte::Opaque)
        makeOpaque(bits, bytesPerLine, rect.width(), rect.height());
    return QImage(bits, rect.width(), rect.height(), bytesPerLine, QImage::Format_RGB32, &freeXlibData, bits);
}
