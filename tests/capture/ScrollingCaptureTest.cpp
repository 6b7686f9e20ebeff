#include "SimulatedScrollingWindow.h"

#include "capture/scrolling/ScrollingCapture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace {

// Where two pictures first differ, for a failure message.
QString difference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size()) {
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    }
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("first difference at %1,%2").arg(x).arg(y);
    return {};
}

ScrollCaptureArea wholeClient(SimulatedScrollingWindow &window, int mode, bool stopOnNoChange = false)
{
    return {window.clientRect(), 0, mode, stopOnNoChange};
}

int countOf(const QList<ScrollInput> &inputs, const ScrollInput &input)
{
    return int(inputs.count(input));
}

} // namespace

TEST(ScrollingCapture, StitchesEverythingTheWindowScrollsTo)
{
    const struct
    {
        const char *what;
        int mode;
        std::function<void(SimulatedScrollingWindow &)> setUp;
    } cases[] = {
        {"the wheel, down only", 3, [](SimulatedScrollingWindow &) {}},
        {"keys, down and sideways", 2, [](SimulatedScrollingWindow &) {}},
        {"a line at a time", 1,
         [](SimulatedScrollingWindow &w) {
             w.lineStep = 1;
             w.columnStep = 1;
             w.contentSize = {225, 180};
         }},
        {"pages", 0,
         [](SimulatedScrollingWindow &w) {
             w.viewport = {200, 140};
             w.lineStep = 120;
             w.columnStep = 180;
         }},
        {"a header, a footer and side bars that stay", 2,
         [](SimulatedScrollingWindow &w) { w.bands = QMargins(7, 12, 15, 9); }},
        {"whole pages with nothing in common, the last one shorter", 2,
         [](SimulatedScrollingWindow &w) {
             w.pageSteps = true;
             w.contentSize = {610, 1520};
             w.bands = QMargins(0, 10, 0, 6);
         }},
        {"a slow window, sliding halfway first", 2,
         [](SimulatedScrollingWindow &w) {
             w.lateGrabs = 3;
             w.passesHalfway = true;
         }},
        {"a window that does not scroll sideways", 2, [](SimulatedScrollingWindow &w) { w.ignoresSideways = true; }},
        {"barely taller than its viewport", 3, [](SimulatedScrollingWindow &w) { w.contentSize = {200, 160}; }},
        {"far down, further than a run to the top goes", 3,
         [](SimulatedScrollingWindow &w) {
             w.contentSize = {200, 6000};
             w.position = {0, 5800};
         }},
        {"stretches of one colour", 3,
         [](SimulatedScrollingWindow &w) {
             w.contentSize = {200, 1500};
             w.content = [](int x, int y) {
                 return y % 300 >= 160 ? qRgb(255, 255, 255) : SimulatedScrollingWindow::patternPixel(x, y);
             };
         }},
    };
    for (const auto &c : cases) {
        SimulatedScrollingWindow window;
        c.setUp(window);
        const QPoint start = window.position;
        ScrollingCapture capture(window, wholeClient(window, c.mode));
        const QImage picture = capture.run();
        EXPECT_FALSE(capture.stopped()) << c.what;
        EXPECT_EQ(picture.format(), QImage::Format_RGB888) << c.what;
        const bool sideways = c.mode != 3;
        EXPECT_EQ(difference(picture, window.expectedPicture(sideways)), QString()) << c.what;
        EXPECT_EQ(capture.scrollmode(), c.mode) << c.what;
        if (start == QPoint()) {
            EXPECT_EQ(window.position, start) << c.what;
        }
        EXPECT_FALSE(window.takenOver) << c.what;
    }
}

TEST(ScrollingCapture, EachStepWaitsForTheWindowToSettle)
{
    // One step of 10 rows. A step that changes nothing is believed only after a second; runs back to the
    // top end as soon as the known top shows; a step that moves is done when two frames agree.
    SimulatedScrollingWindow window;
    window.contentSize = {200, 160};
    ScrollingCapture capture(window, wholeClient(window, 3));
    ASSERT_FALSE(capture.run().isNull());
    const qint64 unchanged = ScrollingCapture::PollLimit * ScrollingCapture::PollMilliseconds;
    const qint64 moved = 2 * ScrollingCapture::PollMilliseconds;
    const qint64 known = ScrollingCapture::PollMilliseconds;
    // The window as it was: two frames alike. Measuring: to the top (already there), a step, the end; to
    // the top for sideways. Stitching: to the top, a step. Restoring: to the top, where it was.
    const qint64 asItWas = 2 * ScrollingCapture::PollMilliseconds;
    EXPECT_EQ(window.pausedMilliseconds, asItWas + unchanged + moved + unchanged + known + known + moved + known);

    // A window that answers three polls late costs three polls more every time it moves: down in
    // measuring, back up, down in stitching, back up.
    SimulatedScrollingWindow slow;
    slow.contentSize = {200, 160};
    slow.lateGrabs = 3;
    ScrollingCapture slowCapture(slow, wholeClient(slow, 3));
    ASSERT_FALSE(slowCapture.run().isNull());
    EXPECT_EQ(slow.pausedMilliseconds, window.pausedMilliseconds + 4 * 3 * ScrollingCapture::PollMilliseconds);
}

TEST(ScrollingCapture, AWindowThatDoesNotScrollGivesItsArea)
{
    // Four passes, each in the next mode, find nothing; the picture is the area, and the extra rows
    // below it when there are any.
    SimulatedScrollingWindow window;
    window.contentSize = window.viewport;
    window.bands = QMargins(0, 0, 0, 8);
    ScrollCaptureArea area = wholeClient(window, 3);
    area.rect.setHeight(area.rect.height() - 8);
    area.extraRows = 5;
    ScrollingCapture capture(window, area);
    const QImage picture = capture.run();
    EXPECT_EQ(capture.scrollmode(), 2);
    EXPECT_EQ(capture.vertical().count, 0);
    EXPECT_EQ(capture.horizontal().count, 0);
    EXPECT_EQ(difference(picture, window.expectedPicture(false, 3)), QString());
    // Every mode was tried both ways it can step.
    for (const ScrollInput &input : {ScrollInput::pressKey(VK_NEXT), ScrollInput::pressKey(VK_RIGHT),
                                     ScrollInput::turnWheel(ScrollStep::Down),
                                     ScrollInput::turnWheel(ScrollStep::Right)})
        EXPECT_GT(countOf(window.received, input), 0);
}

TEST(ScrollingCapture, StepLimitsEndAPass)
{
    // Content without end: a pass goes 199 steps in the page mode, 499 in the others.
    for (const int mode : {0, 3}) {
        SimulatedScrollingWindow window;
        window.contentSize = {200, 10'000'000};
        ScrollingCapture capture(window, wholeClient(window, mode));
        const QImage picture = capture.run();
        const int steps = mode == 0 ? 199 : 499;
        EXPECT_EQ(capture.vertical().count, steps) << mode;
        EXPECT_EQ(picture.height(), 150 + steps * 37) << mode;
        const int last = picture.height() - 1;
        EXPECT_EQ(picture.pixel(0, last), SimulatedScrollingWindow::patternPixel(0, last));
    }

    // Whole pages without end never show anything twice: no step counts, and a direction ends after 50
    // such steps in the page mode and 200 in the others.
    SimulatedScrollingWindow window;
    window.viewport = {120, 60};
    window.contentSize = {10'000'000, 10'000'000};
    window.pageSteps = true;
    ScrollingCapture capture(window, wholeClient(window, 0));
    const QImage picture = capture.run();
    EXPECT_EQ(capture.scrollmode(), 3);
    EXPECT_EQ(picture.size(), QSize(120, 60));
    EXPECT_EQ(countOf(window.received, ScrollInput::pressKey(VK_NEXT)), 51 + 201);
    EXPECT_EQ(countOf(window.received, ScrollInput::turnWheel(ScrollStep::Right)), 51 + 201);
    EXPECT_EQ(countOf(window.received, ScrollInput::pressKey(VK_RIGHT)), 201);
    EXPECT_EQ(countOf(window.received, ScrollInput::turnWheel(ScrollStep::Down)), 201 + 201);
}

TEST(ScrollingCapture, BlankStopTakesEveryStepUpToTheUnchangedOne)
{
    // Exact pages share no rows, so no step proves where it went. With blank-stop every step up to the
    // one that changes nothing makes a whole strip; without it the picture is the area alone.
    for (const bool blankStop : {false, true}) {
        SimulatedScrollingWindow window;
        window.pageSteps = true;
        window.contentSize = {200, 1500};
        ScrollingCapture capture(window, wholeClient(window, 2, blankStop));
        const QImage picture = capture.run();
        const QImage whole = window.expectedPicture(false);
        const QImage expected = blankStop ? whole : whole.copy(0, 0, 200, 150);
        EXPECT_EQ(difference(picture, expected), QString()) << blankStop;
    }
}

TEST(ScrollingCapture, TheWindowGoesBackWhereItWas)
{
    const struct
    {
        int mode;
        QPoint start;
        QPoint end;
    } cases[] = {
        {3, {0, 333}, {0, 333}}, // nine steps of 37
        {3, {0, 350}, {0, 333}}, // between two steps: the one before
        {3, {0, 1350}, {0, 1350}}, // the very end
        {2, {46, 0}, {46, 0}},
        {2, {50, 0}, {46, 0}},
        {2, {0, 74}, {0, 74}},
        {2, {23, 37}, {0, 0}}, // scrolled both ways: not found, so the top-left corner
    };
    for (const auto &c : cases) {
        SimulatedScrollingWindow window;
        window.position = c.start;
        ScrollingCapture capture(window, wholeClient(window, c.mode));
        EXPECT_EQ(difference(capture.run(), window.expectedPicture(c.mode != 3)), QString());
        EXPECT_EQ(window.position, c.end) << c.start.x() << "," << c.start.y();
    }
}

TEST(ScrollingCapture, StopsAtOnceWhenTheWindowRefuses)
{
    for (const int refuseAfter : {0, 150, 320}) {
        SimulatedScrollingWindow window;
        window.refuseAfter = refuseAfter;
        ScrollingCapture capture(window, wholeClient(window, 2));
        EXPECT_TRUE(capture.run().isNull()) << refuseAfter;
        EXPECT_TRUE(capture.stopped()) << refuseAfter;
        EXPECT_EQ(window.received.size(), refuseAfter);
    }
}

TEST(ScrollingCapture, PicturesOverTheLimitFallBackToTheArea)
{
    const auto steps = [](int count, int offset, int trim) {
        ScrollSteps s;
        for (int k = 1; k <= count; ++k)
            s.offsets.append(offset);
        s.count = count;
        s.trim = trim;
        return s;
    };
    const struct
    {
        ScrollSteps vertical, horizontal;
        QSize area;
        int extraRows;
        QSize size;
        bool fellBack;
    } cases[] = {
        // 1000 wide, 69,120 high: just at the limit.
        {steps(71, 0, 0), steps(0, 0, 0), {1000, 960}, 0, {1000, 960 * 72}, false},
        {steps(71, 0, 0), steps(0, 0, 0), {1000, 960}, 7, {1000, 960 * 72 + 7}, false},
        {steps(72, 0, 0), steps(0, 0, 0), {1000, 960}, 7, {1000, 960 + 7}, true},
        // Strips: the area less the step's offset, and less the footer but in the last one.
        {steps(3, 900, 10), steps(0, 0, 0), {500, 1000}, 0, {500, 990 + 90 * 2 + 100}, false},
        {steps(3, 900, 10), steps(2, 400, 5), {500, 1000}, 8, {495 + 95 + 100, 990 + 90 * 2 + 100}, false},
        // Each side within reach, the product past it; ints would overflow long before.
        {steps(499, 0, 0), steps(499, 0, 0), {2000, 2000}, 0, {2000, 2000}, true},
    };
    for (const auto &c : cases) {
        ScrollSteps vertical = c.vertical;
        ScrollSteps horizontal = c.horizontal;
        EXPECT_EQ(SizeStitchedPicture(vertical, horizontal, c.area, c.extraRows), c.size);
        if (c.fellBack)
            EXPECT_EQ(vertical.count + horizontal.count, 0);
        else
            EXPECT_EQ(vertical.count + horizontal.count, c.vertical.count + c.horizontal.count);
    }

    // The window still goes back where it was.
    SimulatedScrollingWindow window;
    window.viewport = {2500, 60};
    window.contentSize = {2500, 100'000};
    window.lineStep = 58;
    window.position = {0, 990};
    ScrollingCapture capture(window, wholeClient(window, 3));
    const QImage picture = capture.run();
    EXPECT_EQ(capture.vertical().count, 0);
    SimulatedScrollingWindow top = window;
    top.position = {};
    EXPECT_EQ(difference(picture, top.grab(top.clientRect()).convertToFormat(QImage::Format_RGB888)), QString());
    EXPECT_EQ(window.position, QPoint(0, 17 * 58));
}

TEST(ScrollingCapture, TheWheelTurnsOnTheEdgeAcrossItsWay)
{
    // Clear of the middle that frames are compared by: the right edge for steps up and down, the bottom
    // edge for steps sideways; a small area keeps the point a quarter in.
    const QRect area(100, 60, 200, 149);
    EXPECT_EQ(WheelPoint(area, ScrollStep::Down), QPoint(291, 134));
    EXPECT_EQ(WheelPoint(area, ScrollStep::Up), QPoint(291, 134));
    EXPECT_EQ(WheelPoint(area, ScrollStep::Right), QPoint(199, 200));
    EXPECT_EQ(WheelPoint(area, ScrollStep::Left), QPoint(199, 200));
    EXPECT_EQ(WheelPoint(QRect(0, 0, 20, 12), ScrollStep::Left), QPoint(9, 8));
}
