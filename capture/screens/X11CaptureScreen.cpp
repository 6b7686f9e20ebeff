/*
 * CaptureScreen for X11. Every query is forwarded to the platform/x11 helpers over the one
 * X11Display this object owns. m_grabber is built from that display in the constructor after it
 * has been moved in, so m_display must stay declared before m_grabber. Input grabs and kept
 * pictures are wrapped in small adapters that own the X11 objects, whose lifetime ends with the
 * returned unique_ptr.
 */
#include "capture/screens/X11CaptureScreen.h"

#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11CursorImage.h"
#include "platform/x11/X11InputGrab.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11ServerPicture.h"
#include "platform/x11/X11Windows.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// Owns an X11InputGrab for as long as the capture form keeps this object; it has no other
// behaviour.
class X11FormGrab : public CaptureScreen::InputGrab
{
public:
    X11FormGrab(Display *display, unsigned long window)
        : m_grab(display, window)
    {
    }

private:
    X11InputGrab m_grab;
};

// Adapts X11ServerPicture to KeptPicture. Each override forwards directly, except showIn, which
// hands over the form's native window id.
class X11KeptPicture : public CaptureScreen::KeptPicture
{
public:
    X11KeptPicture(const X11Display &display, const QRect &rect)
        : m_picture(display, rect)
    {
    }

    // keep() checks this right after construction, so an invalid picture is never handed out.
    bool isValid() const { return m_picture.isValid(); }
    QImage read(const QRect &part) override { return m_picture.read(part); }
    void freezeNow() override { m_picture.freezeNow(); }
    bool showIn(QWidget *form, std::function<void(const QRect &)> exposed) override
    {
        // A null form fails without touching the picture.
        return form && m_picture.showIn(form->winId(), std::move(exposed));
    }
    // Once the form is shown its window is mapped, and the server picture is told so through
    // parentMapped.
    void formShown() override { m_picture.parentMapped(); }
    void draw(const QImage &image, const QPoint &at) override { m_picture.draw(image, at); }
    void restore(const QRegion &region) override { m_picture.restore(region); }

private:
    X11ServerPicture m_picture;
};

} // namespace

// m_grabber is given the member m_display, already initialised because it is declared first, not
// the moved-from parameter.
X11CaptureScreen::X11CaptureScreen(X11Display display)
    : m_display(std::move(display))
    , m_grabber(m_display)
{
}

QList<QRect> X11CaptureScreen::monitors()
{
    QList<QRect> rects;
    for (const X11Monitor &monitor : X11Monitors(m_display))
        rects.append(monitor.geometry);
    return rects;
}

QRect X11CaptureScreen::screenRect()
{
    // The grabber's root rectangle stands for the whole readable screen, gaps between monitors
    // included.
    return m_grabber.rootRect();
}

QPoint X11CaptureScreen::pointerPosition()
{
    return X11PointerPosition(m_display);
}

CaptureScreen::PointerPicture X11CaptureScreen::pointerPicture()
{
    const X11CursorImage cursor = X11ReadCursorImage(m_display);
    // When no cursor image can be read, the position comes from a separate pointer query, so the
    // result still carries a position.
    return {cursor.image, cursor.hotSpot, cursor.image.isNull() ? pointerPosition() : cursor.position};
}

QImage X11CaptureScreen::grab(const QRect &rect)
{
    // The capture form only paints the picture and converts what the user cuts from it, so the pass
    // that makes the whole monitor's pad bytes opaque is left out.
    return m_grabber.grab(rect, X11ScreenGrabber::PadByte::AsIs);
}

CaptureScreen::WindowId X11CaptureScreen::foregroundWindow()
{
    return WindowId(X11ActiveWindow(m_display));
}

CaptureScreen::WindowId X11CaptureScreen::windowAt(const QPoint &point, bool skipOwnWindows)
{
    // Only Qt windows with a native handle are collected to be looked through; the others have no
    // X window.
    QList<unsigned long> own;
    if (skipOwnWindows) {
        for (const QWindow *window : QGuiApplication::allWindows()) {
            if (window->handle())
                own.append(window->winId());
        }
    }
    return WindowId(X11WindowAt(m_display, point, own));
}

bool X11CaptureScreen::windowExists(WindowId window)
{
    return X11WindowExists(m_display, window);
}

QRect X11CaptureScreen::windowRect(WindowId window, WindowPart part)
{
    // Any part other than Client, that is Whole, gives the outer rectangle with the window
    // manager's frame.
    return part == WindowPart::Client ? X11WindowClientRect(m_display, window) : X11WindowOuterRect(m_display, window);
}

QString X11CaptureScreen::windowText(WindowId window)
{
    return X11WindowText(m_display, window);
}

void X11CaptureScreen::movePointerBy(int dx, int dy)
{
    X11MovePointerBy(m_display, dx, dy);
}

std::unique_ptr<CaptureScreen::KeptPicture> X11CaptureScreen::keep(const QRect &rect)
{
    auto picture = std::make_unique<X11KeptPicture>(m_display, rect);
    // Returning nullptr tells the form to paint grab()'s picture itself, the same answer the base
    // class gives.
    if (!picture->isValid())
        return nullptr;
    return picture;
}

std::unique_ptr<CaptureScreen::InputGrab> X11CaptureScreen::grabInput(QWidget *window)
{
    // A null window gets no grab, rather than a grab on window 0.
    if (!window)
        return nullptr;
    // The grab goes through m_display's connection, the client that owns the form's window.
    return std::make_unique<X11FormGrab>(m_display.get(), window->winId());
}

void X11CaptureScreen::flush()
{
    m_display.sync();
}

void X11CaptureScreen::prepare()
{
    // Walks monitors() as they are now; a monitor that appears later is not readied until prepare
    // runs again.
    for (const QRect &monitor : monitors())
        m_grabber.prepare(monitor);
}
