#include "ScrollingPictureWindow.h"
#include "X11TestSupport.h"

#include "capture/ScrollingCapture.h"
#include "capture/X11ScrollingWindow.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWindow>

namespace {

class ScrollingCaptureOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.move(100, 80);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        ASSERT_EQ(window.viewport()->width(), 1000);
    }

    const QImage picture = TallPattern({1000, 8000});
    ScrollingPictureWindow window{picture, 600};
};

} // namespace

TEST_F(ScrollingCaptureOnX11, ByWheelAndByKeysTheWholePicture)
{
    for (const int mode : {3, 2}) {
        window.verticalScrollBar()->setValue(1234);
        WaitFor([] { return false; }, 200);
        X11ScrollingWindow target(X11Display::application(), window.winId());
        const ScrollCaptureArea area = ScrollCaptureAreaFor(target.windowClass(), target.clientRect(),
                                                            target.windowRect(), QString(), mode, {});
        target.takeOver(WheelPoint(area.rect));
        ScrollingCapture capture(target, area);
        QElapsedTimer clock;
        clock.start();
        const QImage stitched = capture.run();
        ASSERT_FALSE(stitched.isNull()) << mode;
        const int frame = window.frameWidth();
        std::printf("mode %d: %lld ms, %dx%d\n", mode, clock.elapsed(), stitched.width(), stitched.height());
        EXPECT_EQ(stitched.copy(frame, frame, 1000, 8000), picture.convertToFormat(QImage::Format_RGB888)) << mode;
        EXPECT_EQ(stitched.height(), frame + 8000 + frame - 1) << mode;
        std::printf("back at %d\n", window.verticalScrollBar()->value());
    }
}
