#include "X11TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

QImage PatternPart(const QRect &rect)
{
    QImage image(rect.size(), QImage::Format_RGB888);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            image.setPixel(x, y, PatternPixel(rect.x() + x, rect.y() + y));
    return image;
}

namespace {

// Makes `picture` (Format_RGB32) the background of `window`.
void SetBackground(Display *dpy, Window window, QImage picture)
{
    const int screen = DefaultScreen(dpy);
    const Pixmap pixmap = XCreatePixmap(dpy, window, picture.width(), picture.height(), DefaultDepth(dpy, screen));
    XImage *image = XCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, 0,
                                 reinterpret_cast<char *>(picture.bits()), picture.width(), picture.height(), 32,
                                 int(picture.bytesPerLine()));
    const GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    XPutImage(dpy, pixmap, gc, image, 0, 0, 0, 0, picture.width(), picture.height());
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(dpy, gc);
    XSetWindowBackgroundPixmap(dpy, window, pixmap);
    XFreePixmap(dpy, pixmap);
    XClearWindow(dpy, window);
}

bool HasProperty(Display *dpy, Window window, const char *name)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesAfter = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(dpy, window, XInternAtom(dpy, name, False), 0, 1, False, AnyPropertyType, &type, &format,
                       &items, &bytesAfter, &data);
    if (data)
        XFree(data);
    return type != None;
}

} // namespace

QImage WindowPattern(const QSize &size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, WindowPixel(x, y, seed));
    return image;
}

TestClientWindow::TestClientWindow(const QRect &geometry, int seed, const QByteArray &title, Title kind)
    : m_display(X11Display::open())
{
    Display *dpy = m_display.get();
    m_window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), geometry.x(), geometry.y(), geometry.width(),
                                   geometry.height(), 0, 0, 0);
    SetBackground(dpy, m_window, WindowPattern(geometry.size(), seed).convertToFormat(QImage::Format_RGB32));
    if (kind == Title::NetWmName) {
        XChangeProperty(dpy, m_window, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False),
                        8, PropModeReplace, reinterpret_cast<const unsigned char *>(title.constData()), int(title.size()));
    } else {
        XStoreName(dpy, m_window, title.constData());
    }
    XClassHint classHint{const_cast<char *>("zorventtest"), const_cast<char *>("ZorventTest")};
    XSetClassHint(dpy, m_window, &classHint);
    // Where it asks to be: the window manager puts it there.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = geometry.x();
    hints.y = geometry.y();
    hints.width = geometry.width();
    hints.height = geometry.height();
    XSetWMNormalHints(dpy, m_window, &hints);
    XSync(dpy, False);
}

TestClientWindow::~TestClientWindow()
{
    XDestroyWindow(m_display.get(), m_window);
    XSync(m_display.get(), False);
}

unsigned long TestClientWindow::addChild(const QRect &geometry, int seed)
{
    Display *dpy = m_display.get();
    const Window child = XCreateSimpleWindow(dpy, m_window, geometry.x(), geometry.y(), geometry.width(),
                                             geometry.height(), 0, 0, 0);
    SetBackground(dpy, child, WindowPattern(geometry.size(), seed).convertToFormat(QImage::Format_RGB32));
    XMapWindow(dpy, child);
    XSync(dpy, False);
    return child;
}

bool TestClientWindow::show(bool managed)
{
    Display *dpy = m_display.get();
    XMapWindow(dpy, m_window);
    XSync(dpy, False);
    return WaitFor([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, m_window, &attributes);
        if (attributes.map_state != IsViewable)
            return false;
        return !managed || (HasProperty(dpy, m_window, "WM_STATE") && HasProperty(dpy, m_window, "_NET_FRAME_EXTENTS"));
    });
}

RootPattern::RootPattern(const X11Display &display)
    : m_display(display)
{
    Display *dpy = m_display.get();
    const int screen = DefaultScreen(dpy);
    const int width = DisplayWidth(dpy, screen);
    const int height = DisplayHeight(dpy, screen);
    QImage pattern(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(pattern.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = PatternPixel(x, y);
    }
    SetBackground(dpy, DefaultRootWindow(dpy), pattern);
    XSync(dpy, False);
}

RootPattern::~RootPattern()
{
    Display *dpy = m_display.get();
    XSetWindowBackgroundPixmap(dpy, DefaultRootWindow(dpy), None);
    XClearWindow(dpy, DefaultRootWindow(dpy));
    XSync(dpy, False);
}

XTestHand::XTestHand()
    : m_display(X11Display::open())
{
}

void XTestHand::moveTo(const QPoint &rootPosition)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display.get()), rootPosition.x(), rootPosition.y(), CurrentTime);
    XSync(m_display, False);
}

void XTestHand::button(int button, bool down)
{
    XTestFakeButtonEvent(m_display, button, down, CurrentTime);
    XSync(m_display, False);
}

void XTestHand::click(const QPoint &rootPosition)
{
    moveTo(rootPosition);
    button(1, true);
    button(1, false);
}

void XTestHand::key(unsigned long keysym, bool down)
{
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down, CurrentTime);
    XSync(m_display, False);
}

void ScriptDrag(CaptureScript &script, XTestHand &hand, QPoint from, QPoint to)
{
    script.then([&hand, from](TCaptureRectForm *) {
              hand.moveTo(from);
              hand.button(1, true);
          })
        .waitUntil([from](TCaptureRectForm *form) {
            return form->selection().X1 == from.x() && form->selection().Y1 == from.y();
        })
        .then([&hand, to](TCaptureRectForm *) { hand.moveTo(to); })
        .waitUntil([to](TCaptureRectForm *form) {
            return form->selection().X2 == to.x() && form->selection().Y2 == to.y();
        });
}

void XTestHand::tapKey(unsigned long keysym, unsigned long modifierKeysym)
{
    Display *dpy = m_display.get();
    const KeyCode modifier = modifierKeysym ? XKeysymToKeycode(dpy, modifierKeysym) : 0;
    const KeyCode key = XKeysymToKeycode(dpy, keysym);
    if (modifier)
        XTestFakeKeyEvent(dpy, modifier, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key, False, CurrentTime);
    if (modifier)
        XTestFakeKeyEvent(dpy, modifier, False, CurrentTime);
    XSync(dpy, False);
}

bool WaitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}
