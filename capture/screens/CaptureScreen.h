#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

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
