/*
 * Checks that without X11 the default capture is the Qt-based one, that its monitors match Qt's
 * screens, and that a grab returns an RGB32 image of the asked size.
 */
#include "capture/screens/CaptureScreen.h"
#include "capture/screens/QtCaptureScreen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

// Without an X server the capture asks Qt's screens.
TEST(QtCaptureScreen, ServesWhereThereIsNoX11)
{
    std::unique_ptr<CaptureScreen> screen = CaptureScreen::createDefault();
    ASSERT_NE(dynamic_cast<QtCaptureScreen *>(screen.get()), nullptr);
    const QList<QRect> monitors = screen->monitors();
    ASSERT_EQ(monitors.size(), QGuiApplication::screens().size());
    EXPECT_EQ(monitors.first().size(), QGuiApplication::primaryScreen()->size());
    // The part starts five pixels left of the first monitor, so its first column is expected to be
    // off-screen and therefore black.
    const QRect part(monitors.first().topLeft() + QPoint(-5, 3), QSize(40, 30));
    const QImage image = screen->grab(part);
    EXPECT_EQ(image.size(), part.size());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    // Off the screen: black.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
}
