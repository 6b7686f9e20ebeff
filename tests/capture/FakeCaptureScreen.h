/*
 * A fake CaptureScreen for capture-form tests. Every call reads from, or records into, a
 * FakeDesktop that the test owns: tests set monitors, picture, pointer and windows first, then
 * check the counters and pointer moves afterwards. A grab paints the desktop picture into a black
 * image the size of the requested rectangle, so any part outside the picture stays black. The
 * input grab and the kept picture are inner classes that write back into the same desktop. Free
 * helpers send synthetic mouse and key events straight to a form, and WhenFormRuns schedules a
 * script for the next capture form that enters its modal loop.
 */
#pragma once

#include "capture/screens/CaptureScreen.h"
#include "capture/forms/CaptureTheRect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <functional>
#include <type_traits>

// A colour that differs for every pixel of a 4096 x 4096 desktop, so any offset shows.
inline QRgb PatternPixel(int x, int y)
{
    // Red is the low byte of x and green the low byte of y. Blue packs bits 8 to 11 of x into its
    // high nibble and of y into its low nibble. Example: (640, 0) gives red 128, green 0, blue
    // 0x20; (1039, 299) gives red 15, green 43, blue 0x41.
    return qRgb(x & 255, y & 255, (((x >> 8) & 15) << 4) | ((y >> 8) & 15));
}

inline QImage PatternDesktop(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Format_RGB32 stores one 32-bit word per pixel, so each scan line can be written directly
        // as an array of QRgb.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = PatternPixel(x, y);
    }
    return image;
}

// What the fake screen shows and records; it outlives every fake screen made for one capture.
struct FakeDesktop
{
    struct Window
    {
        CaptureScreen::WindowId id = 0;
        QRect whole;
        QRect client;
        QString text;
        bool ownWindow = false;
    };

    // One 640 x 480 monitor, the same size as the default picture.
    QList<QRect> monitors{QRect(0, 0, 640, 480)};
    QImage picture = PatternDesktop({640, 480});
    QPoint pointer{10, 10};
    // The pointer's picture: 4 by 4 pixels of solid green, pointing from (1, 1).
    QImage pointerImage = [] {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        return image;
    }();
    // Top-most first; the first one has the user's attention.
    QList<Window> windows{{7, QRect(100, 80, 300, 200), QRect(104, 100, 292, 176), QStringLiteral("Editor"), false}};
    // When set, grab still counts the call and runs onGrab, then returns a null image.
    bool failGrab = false;
    int grabs = 0;
    int flushes = 0;
    int inputGrabs = 0;
    int prepares = 0;
    // Grabs taken and not yet let go.
    int heldGrabs = 0;
    // Each movePointerBy delta, in call order.
    QList<QPoint> pointerMoves;
    // Called inside every grab before failGrab is checked, so a test can change the desktop at the
    // moment of the freeze.
    std::function<void()> onGrab;

    // Whether the screen keeps a frozen picture itself, as an X server does; whether reading it fails.
    bool keepsPicture = false;
    bool failKeptRead = false;
    // What the kept picture shows now: the picture as it was kept, with what the form drew over it.
    QImage keptShown;
};

class FakeCaptureScreen : public CaptureScreen
{
public:
    explicit FakeCaptureScreen(FakeDesktop &desktop)
        : m_desktop(desktop)
    {
    }

    QList<QRect> monitors() override { return m_desktop.monitors; }
    QRect screenRect() override { return m_desktop.picture.rect(); }
    QPoint pointerPosition() override { return m_desktop.pointer; }
    PointerPicture pointerPicture() override { return {m_desktop.pointerImage, QPoint(1, 1), m_desktop.pointer}; }
    // Example: the rectangle (620, 440, 48, 48) on a 1040 x 480 picture has the picture drawn at
    // (-620, -440), so rows 40 to 47 lie below the picture and stay black.
    QImage grab(const QRect &rect) override
    {
        ++m_desktop.grabs;
        if (m_desktop.onGrab)
            m_desktop.onGrab();
        if (m_desktop.failGrab)
            return {};
        QImage result(rect.size(), QImage::Format_RGB32);
        result.fill(Qt::black);
        QPainter painter(&result);
        painter.drawImage(-rect.topLeft(), m_desktop.picture);
        return result;
    }
    // Returns 0 when there are no windows.
    WindowId foregroundWindow() override { return m_desktop.windows.isEmpty() ? 0 : m_desktop.windows.first().id; }
    // Returns the first window, in top-most order, whose whole rectangle holds the point, passing
    // over own windows when skipOwnWindows is set. The fallback id 1 is also accepted by
    // windowExists and windowRect, where it stands for the whole screen.
    WindowId windowAt(const QPoint &point, bool skipOwnWindows) override
    {
        for (const FakeDesktop::Window &window : m_desktop.windows) {
            if (window.whole.contains(point) && !(skipOwnWindows && window.ownWindow))
                return window.id;
        }
        return 1; // the desktop itself
    }
    bool windowExists(WindowId id) override { return find(id) || id == 1; }
    QRect windowRect(WindowId id, WindowPart part) override
    {
        if (id == 1)
            return screenRect();
        const FakeDesktop::Window *window = find(id);
        // An unknown id gives an empty QRect.
        return !window ? QRect() : part == WindowPart::Whole ? window->whole : window->client;
    }
    QString windowText(WindowId id) override
    {
        const FakeDesktop::Window *window = find(id);
        return window ? window->text : QString();
    }
    void movePointerBy(int dx, int dy) override
    {
        m_desktop.pointer += QPoint(dx, dy);
        m_desktop.pointerMoves.append(QPoint(dx, dy));
    }
    // The returned Grab keeps heldGrabs raised for as long as it lives, so heldGrabs back at 0
    // shows every grab was let go.
    std::unique_ptr<InputGrab> grabInput(QWidget *) override
    {
        ++m_desktop.inputGrabs;
        return std::make_unique<Grab>(m_desktop.heldGrabs);
    }
    // Returns nullptr unless keepsPicture is set. The copy is taken now, so later changes to
    // desktop.picture do not reach the kept picture.
    std::unique_ptr<KeptPicture> keep(const QRect &rect) override
    {
        if (!m_desktop.keepsPicture)
            return nullptr;
        return std::make_unique<Kept>(m_desktop, m_desktop.picture.copy(rect).convertToFormat(QImage::Format_RGB32));
    }
    void flush() override { ++m_desktop.flushes; }
    void prepare() override { ++m_desktop.prepares; }

private:
    class Kept : public KeptPicture
    {
    public:
        Kept(FakeDesktop &desktop, QImage picture)
            : m_desktop(desktop)
            , m_picture(std::move(picture))
        {
        }
        QImage read(const QRect &part) override
        {
            // A null image when failKeptRead is set; otherwise the requested part of the picture
            // as it was kept.
            return m_desktop.failKeptRead ? QImage() : m_picture.copy(part);
        }
        // Ignores the widget and the callback, resets what is shown to the kept picture and
        // reports success.
        bool showIn(QWidget *, std::function<void(const QRect &)>) override
        {
            m_desktop.keptShown = m_picture;
            return true;
        }
        void draw(const QImage &image, const QPoint &at) override { QPainter(&m_desktop.keptShown).drawImage(at, image); }
        // Copies each rectangle of the region back from the kept picture, undoing anything draw
        // put there.
        void restore(const QRegion &region) override
        {
            QPainter painter(&m_desktop.keptShown);
            for (const QRect &rect : region)
                painter.drawImage(rect.topLeft(), m_picture, rect);
        }

    private:
        FakeDesktop &m_desktop;
        QImage m_picture;
    };

    class Grab : public InputGrab
    {
    public:
        explicit Grab(int &held)
            : m_held(held)
        {
            ++m_held;
        }
        ~Grab() override { --m_held; }

    private:
        int &m_held;
    };

    const FakeDesktop::Window *find(WindowId id) const
    {
        for (const FakeDesktop::Window &window : m_desktop.windows) {
            if (window.id == id)
                return &window;
        }
        return nullptr;
    }

    FakeDesktop &m_desktop;
};

// Input sent straight to a form, as Qt would deliver it.
inline void SendMouse(QWidget *form, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    // The local position is mapped to a global one through the form. As with real Qt events,
    // `button` is the button that changed and `buttons` the state after the event.
    QMouseEvent event(type, QPointF(pos), form->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &event);
}

inline void Press(QWidget *form, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(form, QEvent::MouseButtonPress, pos, button, button);
}

inline void DragTo(QWidget *form, const QPoint &pos)
{
    // A move with the left button held and none changing, as Qt reports a drag.
    SendMouse(form, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

inline void Release(QWidget *form, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    // No buttons are held after the release.
    SendMouse(form, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

inline void Key(QWidget *form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sends only the key press; no release follows.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(form, &event);
}

// Runs `script` on the capture form as soon as one is up and running its modal loop. If the script
// leaves the form open, the form is closed after it, so a failing test cannot hang.
template <class Form = TCaptureRectForm>
void WhenFormRuns(std::type_identity_t<std::function<void(Form *)>> script)
{
    // Polls every 5 ms and gives up after 10 seconds. The timer and clock are on the heap because
    // they outlive this call, and both are freed when polling stops. `type_identity_t` keeps Form
    // from being deduced from the lambda, so it has to be given explicitly or falls back to the
    // default.
    auto *poll = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, script] {
        // qobject_cast yields null while the running form is of another type, so polling carries
        // on until a form of type Form is visible.
        Form *form = qobject_cast<Form *>(FrozenMonitorForm::runningForm());
        if ((form && form->isVisible()) || clock->elapsed() > 10000) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            // After a time-out with no form, the script never runs.
            if (!form)
                return;
            script(form);
            // The close is posted with a zero delay, so it arrives after any events the script
            // queued.
            if (FrozenMonitorForm::runningForm() == form)
                QTimer::singleShot(0, form, [form] { Key(form, Qt::Key_F4, Qt::AltModifier); });
        }
    });
    poll->start(5);
}
