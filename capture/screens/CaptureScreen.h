#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <memory>

class QScreen;
class QWidget;

// What the user reads when a capture cannot read the screen.
inline constexpr const char *UnreadableScreenMessage = "无法读取屏幕图像";

// What the capture forms need of the desktop. Every position and size is in device pixels of the
// virtual screen, whatever the display scale. The X11 screen serves the program; tests put in their own.
class CaptureScreen
{
public:
    // Holds the keyboard and the pointer for a capture form while it lives.
    class InputGrab
    {
    public:
        virtual ~InputGrab() = default;
    };

    // A window of any program; 0 names none.
    using WindowId = quint32;
    enum class WindowPart {
        Whole, // as the user sees it, with the window manager's frame
        Client, // the application's own window, without the window manager's frame
    };

    // The mouse pointer's picture, to be drawn into a capture.
    struct PointerPicture
    {
        QImage image; // null when the screen cannot tell
        QPoint hotSpot; // the pixel of `image` that points
        QPoint position; // where it points
    };

    // A picture of the screen frozen and kept by the display itself. A capture form shows it without
    // painting it: no picture of a whole monitor has to pass through the program before the form appears.
    // Positions are device pixels from the picture's corner.
    class KeptPicture
    {
    public:
        virtual ~KeptPicture() = default;
        // `part` as Format_RGB32, opaque; black beyond the picture. Null when it cannot be read.
        virtual QImage read(const QRect &part) = 0;
        // Until the form is shown the display may keep the screen as it is then; from now on it keeps the
        // screen as it is now, whatever comes on it before the form.
        virtual void freezeNow() {}
        // Shows the picture in `form` (shown next, and covering the same area), under every child of the
        // form; children that are to be seen over it must be windows of their own. `exposed` is told where
        // the display has shown the picture again by itself, over whatever was drawn on it there. False
        // when it cannot be shown.
        virtual bool showIn(QWidget *form, std::function<void(const QRect &)> exposed) = 0;
        // To be called right after the form was shown.
        virtual void formShown() {}
        // Draws `image` with its corner at `at` over the shown picture.
        virtual void draw(const QImage &image, const QPoint &at) = 0;
        // Shows the picture again over `region`.
        virtual void restore(const QRegion &region) = 0;
    };

    virtual ~CaptureScreen() = default;

    // The monitors, in the order that MonitorNum counts them.
    virtual QList<QRect> monitors() = 0;
    // The whole screen that can be read: every monitor and whatever lies between them.
    virtual QRect screenRect() = 0;
    virtual QPoint pointerPosition() = 0;
    virtual PointerPicture pointerPicture() = 0;
    // What the screen shows in `rect`, as Format_RGB32; black where `rect` runs off the screen. A null
    // image when the screen cannot be read. The fourth byte of each pixel may be left as the screen had
    // it: the picture is only painted and converted, which both read RGB32 as opaque.
    virtual QImage grab(const QRect &rect) = 0;
    // The window that has the user's attention; 0 when there is none.
    virtual WindowId foregroundWindow() = 0;
    // The window that the user points at on `point` (see X11WindowAt); with `skipOwnWindows` the windows
    // of this program are looked through.
    virtual WindowId windowAt(const QPoint &point, bool skipOwnWindows) = 0;
    virtual bool windowExists(WindowId window) = 0;
    // Empty when the window is gone.
    virtual QRect windowRect(WindowId window, WindowPart part) = 0;
    // The window's title.
    virtual QString windowText(WindowId window) = 0;
    // Moves the pointer by whole device pixels, as the user's hand would.
    virtual void movePointerBy(int dx, int dy) = 0;
    // What the screen shows in `rect` (as grab() reads it), kept by the display; nullptr where the display
    // cannot keep it, and the form then paints grab()'s picture itself.
    virtual std::unique_ptr<KeptPicture> keep(const QRect &) { return nullptr; }
    // Takes the keyboard and the pointer for `window`, which is shown already.
    virtual std::unique_ptr<InputGrab> grabInput(QWidget *window) = 0;
    // Makes everything asked of the display so far (hiding a window, say) take effect before going on.
    virtual void flush() = 0;
    // Readies what the first grab of each monitor needs, so that the first capture freezes the screen as
    // quickly as the later ones. Screens that need nothing readied do nothing.
    virtual void prepare() {}

    // The outer rectangle of the window that has the user's attention; empty when there is none.
    QRect foregroundWindowRect();

    // The X11 screen when the application runs on X11, otherwise one that asks Qt's screens.
    static std::unique_ptr<CaptureScreen> createDefault();
    // A position on Qt's desktop (logical pixels) in device pixels.
    static QPoint toDevice(const QPoint &logical);
    // A screen of Qt's in device pixels: Qt keeps a screen's corner as the device has it.
    static QRect deviceGeometry(const QScreen *screen);
    // The display scale (device pixels per logical pixel) of the screen that shows the device pixel
    // `device`; the primary screen's where none does.
    static qreal scaleAt(const QPoint &device);
};
