#include "X11TestSupport.h"

#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "platform/x11/X11ShmPool.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

class X11Grab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isValid()) << "no X server";
        pattern = std::make_unique<RootPattern>(display);
    }

    X11Display display = X11Display::applicationOrOpen();
    std::unique_ptr<RootPattern> pattern;
};

} // namespace

TEST_F(X11Grab, BothWaysReadWhatTheScreenShows)
{
    for (auto method : {X11ScreenGrabber::Method::Automatic, X11ScreenGrabber::Method::GetImage}) {
        X11ScreenGrabber grabber(display, method);
        const QRect rect(1234, 567, 301, 203);
        const QImage image = grabber.grab(rect);
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(grabber.lastGrabUsedShm(), method == X11ScreenGrabber::Method::Automatic);
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGB888), PatternPart(rect));
        // The pad byte comes back opaque.
        EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(0))[0]), 255);

        const QImage whole = grabber.grab(grabber.rootRect());
        ASSERT_EQ(whole.size(), QSize(3840, 2160));
        for (const QPoint p : {QPoint(0, 0), QPoint(3839, 2159), QPoint(1920, 1080), QPoint(3000, 17)})
            EXPECT_EQ(whole.pixel(p), PatternPixel(p.x(), p.y()));
    }
}

TEST_F(X11Grab, ARectangleRunningOffTheScreenComesBackBlackThereWithoutAnError)
{
    X11ScreenGrabber grabber(display);
    const struct
    {
        QRect rect;
        QRect onScreen;
    } cases[] = {
        {QRect(-10, -20, 40, 50), QRect(0, 0, 30, 30)},
        {QRect(3830, 2150, 25, 30), QRect(3830, 2150, 10, 10)},
        {QRect(5000, 10, 20, 20), QRect()},
    };
    for (const auto &c : cases) {
        const QImage image = grabber.grab(c.rect);
        ASSERT_EQ(image.size(), c.rect.size());
        for (int y = 0; y < c.rect.height(); ++y)
            for (int x = 0; x < c.rect.width(); ++x) {
                const QPoint p = c.rect.topLeft() + QPoint(x, y);
                const QRgb expected = c.onScreen.contains(p) ? PatternPixel(p.x(), p.y()) : qRgb(0, 0, 0);
                ASSERT_EQ(image.pixel(x, y), expected) << p.x() << "," << p.y();
            }
    }
    // The connection is still fine afterwards.
    EXPECT_EQ(grabber.grab(QRect(5, 5, 2, 2)).pixel(1, 1), PatternPixel(6, 6));
}

TEST_F(X11Grab, PicturesKeptByTheCallerStayAsTheyWereWhileTheScreenIsGrabbedAgain)
{
    X11ScreenGrabber grabber(display);
    const QRect rect(0, 0, 3840, 2160);
    const QImage first = grabber.grab(rect, X11ScreenGrabber::PadByte::AsIs);
    ASSERT_TRUE(grabber.lastGrabUsedShm());

    XSetWindowBackground(display, display.rootWindow(), 0x336699);
    XClearWindow(display, display.rootWindow());
    display.sync();
    const QImage second = grabber.grab(rect);
    EXPECT_EQ(second.pixel(100, 100), qRgb(0x33, 0x66, 0x99));
    EXPECT_EQ(first.pixel(100, 100), PatternPixel(100, 100));
    EXPECT_EQ(first.pixel(3000, 2000), PatternPixel(3000, 2000));

    // The memory of a picture that is gone serves the next grab; the others stay untouched.
    pattern.reset();
    pattern = std::make_unique<RootPattern>(display);
    QImage third = grabber.grab(rect);
    EXPECT_EQ(third.pixel(100, 100), PatternPixel(100, 100));
    EXPECT_EQ(second.pixel(100, 100), qRgb(0x33, 0x66, 0x99));
    third = QImage();
    const QImage fourth = grabber.grab(QRect(10, 10, 20, 20));
    EXPECT_EQ(fourth.pixel(0, 0), PatternPixel(10, 10));
    EXPECT_EQ(first.pixel(100, 100), PatternPixel(100, 100));
    EXPECT_EQ(second.pixel(3000, 2000), qRgb(0x33, 0x66, 0x99));
}

TEST_F(X11Grab, TheServerScreenIsOneMonitor)
{
    const QList<X11Monitor> monitors = X11Monitors(display);
    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0].geometry, QRect(0, 0, 3840, 2160));
}

// Readied ahead, the first grab of each monitor finds its shared memory there, as the later ones do: one
// segment for each size, side by side.
TEST_F(X11Grab, APreparedGrabFindsItsSharedMemoryReady)
{
    const X11Display fresh = X11Display::open();
    ASSERT_TRUE(fresh.isValid());
    X11ScreenGrabber grabber(fresh);
    const std::shared_ptr<X11ShmPool> pool = fresh.shmPool();
    const QRect left(0, 0, 1920, 2160), right(1920, 0, 1920, 1080);
    auto bytes = [](const QRect &r) { return std::size_t(r.width()) * 4 * std::size_t(r.height()); };
    EXPECT_FALSE(pool->holds(bytes(left)));

    grabber.prepare(left);
    grabber.prepare(right);
    EXPECT_TRUE(pool->holds(bytes(left)));
    EXPECT_TRUE(pool->holds(bytes(right)));

    {
        const QImage image = grabber.grab(right);
        EXPECT_TRUE(grabber.lastGrabUsedShm());
        EXPECT_FALSE(pool->holds(bytes(right))); // lent to the picture while it lives
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGB888), PatternPart(right));
    }
    EXPECT_TRUE(pool->holds(bytes(right)));
    EXPECT_TRUE(pool->holds(bytes(left)));
}
