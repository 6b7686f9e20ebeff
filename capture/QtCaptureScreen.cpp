#include "capture/QtCaptureScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

// A screen's rectangle in device pixels: Qt keeps a screen's corner as the device has it.
QRect deviceGeometry(const QScreen *screen)
{
    const QRect logical = screen->geometry();
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize());
}

} // namespace

QList<QRect> QtCaptureScreen::monitors()
{
    QList<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects.append(deviceGeometry(screen));
    return rects;
}

QPoint QtCaptureScreen::pointerPosition()
{
    const QPoint logical = QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(logical);
    if (!screen)
        return logical;
    const QPoint origin = screen->geometry().topLeft();
    return origin + ((QPointF(logical - origin)) * screen->devicePixelRatio()).toPoint();
}

QImage QtCaptureScreen::grab(const QRect &rect)
{
    QImage result(rect.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    QPainter painter(&result);
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect device = deviceGeometry(screen);
        const QRect part = device & rect;
        if (part.isEmpty())
            continue;
        QImage shot = screen->grabWindow(0).toImage();
        shot.setDevicePixelRatio(1);
        painter.drawImage(part.topLeft() - rect.topLeft(), shot, part.translated(-device.topLeft()));
    }
    return result;
}

QRect QtCaptureScreen::foregroundWindowRect()
{
    const QWidget *active = qobject_cast<QWidget *>(QGuiApplication::focusObject());
    if (!active)
        return {};
    active = active->window();
    const qreal dpr = active->devicePixelRatioF();
    const QRect frame = active->frameGeometry();
    return QRect(frame.topLeft(), (QSizeF(frame.size()) * dpr).toSize());
}

void QtCaptureScreen::movePointerBy(int dx, int dy)
{
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

std::unique_ptr<CaptureScreen::InputGrab> QtCaptureScreen::grabInput(QWidget *)
{
    return nullptr;
}

void QtCaptureScreen::flush()
{
}
