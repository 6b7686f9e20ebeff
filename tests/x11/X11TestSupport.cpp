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

RootPattern::RootPattern(const X11Display &display)
    : m_display(display)
{
    Display *dpy = m_display.get();
    const int screen = DefaultScreen(dpy);
    const int width = DisplayWidth(dpy, screen);
    const int height = DisplayHeight(dpy, screen);
    const Window root = DefaultRootWindow(dpy);
    QImage pattern(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(pattern.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = PatternPixel(x, y);
    }
    const Pixmap pixmap = XCreatePixmap(dpy, root, width, height, DefaultDepth(dpy, screen));
    XImage *image = XCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, 0,
                                 reinterpret_cast<char *>(pattern.bits()), width, height, 32,
                                 int(pattern.bytesPerLine()));
    const GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    XPutImage(dpy, pixmap, gc, image, 0, 0, 0, 0, width, height);
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(dpy, gc);
    XSetWindowBackgroundPixmap(dpy, root, pixmap);
    XFreePixmap(dpy, pixmap);
    XClearWindow(dpy, root);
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

CaptureScript &CaptureScript::waitUntil(std::function<bool(TCaptureRectForm *)> condition)
{
    m_steps.append({std::move(condition), nullptr});
    return *this;
}

CaptureScript &CaptureScript::then(std::function<void(TCaptureRectForm *)> action)
{
    m_steps.append({nullptr, std::move(action)});
    return *this;
}

CaptureScript &CaptureScript::pause(int milliseconds)
{
    auto clock = std::make_shared<QElapsedTimer>();
    m_steps.append({nullptr, [clock](TCaptureRectForm *) { clock->start(); }});
    m_steps.append({[clock, milliseconds](TCaptureRectForm *) { return clock->elapsed() >= milliseconds; }, nullptr});
    return *this;
}

void CaptureScript::start(int timeoutMilliseconds)
{
    // A form that runs, shows and holds the input.
    m_steps.prepend({[](TCaptureRectForm *form) {
                         return form && form->isVisible() && form->windowHandle() && form->windowHandle()->isExposed();
                     },
                     nullptr});
    m_timeout = timeoutMilliseconds;
    m_clock.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_timer.start(5);
}

void CaptureScript::tick()
{
    TCaptureRectForm *form = TCaptureRectForm::runningForm();
    while (m_next < m_steps.size()) {
        const Step &step = m_steps[m_next];
        if (step.condition && !step.condition(form))
            break;
        if (step.action)
            step.action(form);
        ++m_next;
        // Let the server's answers to what the step did come in before the next step looks.
        if (step.action)
            return;
    }
    const bool stalled = m_clock.elapsed() > m_timeout;
    if (m_next >= m_steps.size() || stalled) {
        m_timedOut = stalled && m_next < m_steps.size();
        if (m_timedOut) {
            m_stall = QStringLiteral("stalled at step %1 of %2").arg(m_next).arg(m_steps.size());
            if (form)
                m_stall += QStringLiteral("; form at (%1,%2) %3x%4, scale %5, anchor (%6,%7), moving corner (%8,%9)")
                               .arg(form->x()).arg(form->y()).arg(form->width()).arg(form->height())
                               .arg(form->devicePixelRatioF())
                               .arg(form->selection().X1).arg(form->selection().Y1)
                               .arg(form->selection().X2).arg(form->selection().Y2);
        }
        m_finished = !m_timedOut;
        m_timer.stop();
        if (form && TCaptureRectForm::runningForm() == form)
            QTimer::singleShot(200, form, [form] { form->close(); });
    }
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
