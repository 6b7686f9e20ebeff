/*
 * A CaptureScreen built only on Qt's screen and window APIs. Monitors are Qt's screens converted
 * to device pixels, and screenRect is their union. grab paints each overlapping screen's shot onto
 * one black canvas. Window queries search only this application's windows by native id through
 * findWindow. keep is left to the base class, which returns nullptr, so forms paint grab's picture
 * themselves.
 */
#include "capture/screens/QtCaptureScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

const QWindow *findWindow(CaptureScreen::WindowId id)
{
    for (const QWindow *window : QGuiApplication::allWindows()) {
        // Id 0 names no window. Windows without a native handle are skipped, so winId() is never
        // called on them, since that would create one.
        if (id && window->handle() && CaptureScreen::WindowId(window->winId()) == id)
            return window;
    }
    return nullptr;
}

} // namespace

QList<QRect> QtCaptureScreen::monitors()
{
    QList<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects.append(CaptureScreen::deviceGeometry(screen));
    return rects;
}

QRect QtCaptureScreen::screenRect()
{
    QRect all;
    // The union includes any gap between monitors, as screenRect promises.
    for (const QRect &monitor : monitors())
        all |= monitor;
    return all;
}

QPoint QtCaptureScreen::pointerPosition()
{
    return toDevice(QCursor::pos());
}

CaptureScreen::PointerPicture QtCaptureScreen::pointerPicture()
{
    // The image is null because Qt gives no pointer picture, which tells DrawPointer to draw
    // nothing.
    return {QImage(), QPoint(), pointerPosition()};
}

QImage QtCaptureScreen::grab(const QRect &rect)
{
    QImage result(rect.size(), QImage::Format_RGB32);
    // The black fill covers every part of `rect` that lies on no screen.
    result.fill(Qt::black);
    QPainter painter(&result);
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect device = CaptureScreen::deviceGeometry(screen);
        const QRect part = device & rect;
        if (part.isEmpty())
            continue;
        // The whole screen is shot whenever it overlaps `rect`, and only the overlapping part is
        // copied.
        QImage shot = screen->grabWindow(0).toImage();
        // Ratio 1 makes drawImage take the shot's pixels one for one, so the device-pixel source
        // rectangle lines up.
        shot.setDevicePixelRatio(1);
        // The target is the overlap relative to `rect`'s corner; the source is the overlap
        // relative to the screen's corner.
        painter.drawImage(part.topLeft() - rect.topLeft(), shot, part.translated(-device.topLeft()));
    }
    return result;
}

CaptureScreen::WindowId QtCaptureScreen::foregroundWindow()
{
    const QWindow *active = QGuiApplication::focusWindow();
    return active ? WindowId(active->winId()) : 0;
}

CaptureScreen::WindowId QtCaptureScreen::windowAt(const QPoint &point, bool skipOwnWindows)
{
    // Only this program's windows are known, so skipping them leaves nothing to find.
    if (skipOwnWindows)
        return 0;
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    // Qt's list is searched from its end, and the first visible window whose frame holds the point
    // is returned.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if ((*it)->isVisible() && windowRect(WindowId((*it)->winId()), WindowPart::Whole).contains(point))
            return WindowId((*it)->winId());
    }
    return 0;
}

bool QtCaptureScreen::windowExists(WindowId window)
{
    return findWindow(window) != nullptr;
}

QRect QtCaptureScreen::windowRect(WindowId window, WindowPart part)
{
    const QWindow *found = findWindow(window);
    if (!found)
        return {};
    const QRect logical = part == WindowPart::Whole ? found->frameGeometry() : found->geometry();
    // The corner goes through toDevice, while the size is scaled by the window's own pixel ratio.
    return QRect(toDevice(logical.topLeft()), (QSizeF(logical.size()) * found->devicePixelRatio()).toSize());
}

QString QtCaptureScreen::windowText(WindowId window)
{
    const QWindow *found = findWindow(window);
    return found ? found->title() : QString();
}

void QtCaptureScreen::movePointerBy(int dx, int dy)
{
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

std::unique_ptr<CaptureScreen::InputGrab> QtCaptureScreen::grabInput(QWidget *)
{
    // Nothing is grabbed here; callers must cope with a null grab.
    return nullptr;
}

void QtCaptureScreen::flush()
{
}
