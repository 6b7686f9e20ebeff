/*
 * Shared parts of the screen interface. It picks the X11 implementation when Qt's display
 * connection is valid, and converts Qt's logical screen coordinates into the device pixels that
 * every CaptureScreen works in.
 */
#include "capture/screens/CaptureScreen.h"

#include "capture/screens/QtCaptureScreen.h"
#include "capture/screens/X11CaptureScreen.h"

#include <QGuiApplication>
#include <QScreen>

std::unique_ptr<CaptureScreen> CaptureScreen::createDefault()
{
    // An invalid display, as when not running on X11, falls back to Qt's screens.
    X11Display display = X11Display::application();
    if (display.isValid())
        return std::make_unique<X11CaptureScreen>(std::move(display));
    return std::make_unique<QtCaptureScreen>();
}

QRect CaptureScreen::foregroundWindowRect()
{
    const WindowId window = foregroundWindow();
    // Window 0 means none, so the result is an empty rectangle without asking the implementation.
    return window ? windowRect(window, WindowPart::Whole) : QRect();
}

QPoint CaptureScreen::toDevice(const QPoint &logical)
{
    // Qt keeps each screen's corner as the device has it and scales only distances from there.
    const QScreen *screen = QGuiApplication::screenAt(logical);
    // A point that lies on no screen is returned unchanged.
    if (!screen)
        return logical;
    const QPoint origin = screen->geometry().topLeft();
    // Example: a screen at (1920, 0) with ratio 2 maps logical (2020, 50) to (1920 + 200, 0 + 100)
    // = (2120, 100).
    return origin + (QPointF(logical - origin) * screen->devicePixelRatio()).toPoint();
}

QRect CaptureScreen::deviceGeometry(const QScreen *screen)
{
    const QRect logical = screen->geometry();
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize());
}

qreal CaptureScreen::scaleAt(const QPoint &device)
{
    // Screens are tried in Qt's order, and the first whose device rectangle holds the point
    // decides the scale.
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (deviceGeometry(screen).contains(device))
            return screen->devicePixelRatio();
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}
