/*
 * Tests for the marching-ants band and the rectangle selection. MarchingAnts::Edges splits a
 * dragged rectangle into edges, each with a start, a step, a length and a dash flag per pixel,
 * walked from the anchor. The helpers here flatten those edges into one pixel list and a dash
 * string. The tests check the phase cycle, how the pattern carries across corners, the walk
 * direction, degenerate drags, and that Ring covers the band while staying thin. They also check
 * RectSelection through press, drag, nudge and release, including clipping to the monitor.
 */
#include "capture/forms/MarchingAnts.h"
#include "capture/forms/RectSelection.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

namespace {

// One band pixel with its dash flag, so the four edges can be compared as one sequence in walking
// order.
struct BandPixel
{
    QPoint point;
    bool dash;
};

// Appends edges in the order Edges returns them, so index 0 is the anchor and the list follows the
// walk round the frame.
QList<BandPixel> pixels(int x1, int y1, int x2, int y2, std::uint8_t phase)
{
    QList<BandPixel> result;
    for (const MarchingAnts::Edge &edge : MarchingAnts::Edges(x1, y1, x2, y2, phase))
        for (int i = 0; i < edge.length(); ++i)
            result.append({edge.point(i), edge.dash[i]});
    return result;
}

// "." for a gap pixel, "#" for a dash pixel, in walking order.
QString dashes(const QList<BandPixel> &band, int count)
{
    QString text;
    // Stops at whichever is shorter, count or band size, so a short band yields a shorter string
    // instead of indexing past the end.
    for (int i = 0; i < count && i < band.size(); ++i)
        text += band[i].dash ? QLatin1Char('#') : QLatin1Char('.');
    return text;
}

} // namespace

TEST(MarchingAnts, PhaseRunsThroughFourValuesAndMovesTheDashesTwoPixelsPerTick)
{
    std::uint8_t phase = MarchingAnts::InitialPhase;
    QList<int> seen;
    for (int i = 0; i < 5; ++i) {
        seen.append(phase);
        phase = MarchingAnts::NextPhase(phase);
    }
    // Each tick divides the phase by four (128, 32, 8, 2) and then wraps back to 128, so the
    // pattern repeats every four ticks.
    EXPECT_EQ(seen, (QList<int>{128, 32, 8, 2, 128}));

    const struct
    {
        std::uint8_t phase;
        const char *topEdge;
    } cases[] = {
        {128, ".....###.....###"},
        {32, "##.....###.....#"},
        {8, ".###.....###...."},
        {2, "...###.....###.."},
    };
    // Each tick shifts the whole pattern by two pixels along the walking direction.
    for (const auto &c : cases)
        EXPECT_EQ(dashes(pixels(0, 0, 100, 50, c.phase), 16), QString::fromLatin1(c.topEdge)) << int(c.phase);
}

TEST(MarchingAnts, WalksClockwiseFromTheAnchorAndCarriesThePatternAcrossCorners)
{
    // A 5-by-3 rectangle, so its frame has 2·(5+3) = 16 pixels.
    const QList<BandPixel> band = pixels(10, 20, 15, 23, 128);
    // 5 + 3 + 5 + 3 pixels: each edge stops short of its last point, which starts the next edge.
    ASSERT_EQ(band.size(), 16);
    const QList<QPoint> expectedStarts = {{10, 20}, {15, 20}, {15, 23}, {10, 23}};
    const QList<MarchingAnts::Edge> edges = MarchingAnts::Edges(10, 20, 15, 23, 128);
    ASSERT_EQ(edges.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(edges[i].start, expectedStarts[i]);
    EXPECT_EQ(edges[0].step, QPoint(1, 0));
    EXPECT_EQ(edges[1].step, QPoint(0, 1));
    EXPECT_EQ(edges[2].step, QPoint(-1, 0));
    EXPECT_EQ(edges[3].step, QPoint(0, -1));
    // The pattern does not restart at a corner: 5 gaps, 3 dashes, all the way round.
    EXPECT_EQ(dashes(band, 16), QStringLiteral(".....###.....###"));
    // Every pixel of the frame is visited once.
    QSet<QPair<int, int>> visited;
    for (const BandPixel &p : band)
        visited.insert({p.point.x(), p.point.y()});
    // Sixteen distinct points for sixteen band pixels means no corner is visited twice.
    EXPECT_EQ(visited.size(), 16);
}

TEST(MarchingAnts, DragUpAndLeftWalksFromTheAnchorTheOtherWayRound)
{
    // Dragging up-left from (300,200) to (100,50) walks left 200 pixels, then up 150. The last
    // edge ends at (300,199), one short of the anchor, which closes the loop.
    const QList<MarchingAnts::Edge> edges = MarchingAnts::Edges(300, 200, 100, 50, 128);
    ASSERT_EQ(edges.size(), 4);
    EXPECT_EQ(edges[0].start, QPoint(300, 200));
    EXPECT_EQ(edges[0].step, QPoint(-1, 0));
    EXPECT_EQ(edges[0].length(), 200);
    EXPECT_EQ(edges[1].start, QPoint(100, 200));
    EXPECT_EQ(edges[1].step, QPoint(0, -1));
    EXPECT_EQ(edges[1].length(), 150);
    EXPECT_EQ(edges[3].point(edges[3].length() - 1), QPoint(300, 199));
}

TEST(MarchingAnts, DegenerateBands)
{
    // A drag of zero size yields no edges at all.
    EXPECT_TRUE(MarchingAnts::Edges(40, 40, 40, 40, 128).isEmpty());

    // A drag along one line: the walk goes down and back up the same column.
    const QList<MarchingAnts::Edge> line = MarchingAnts::Edges(40, 10, 40, 20, 128);
    ASSERT_EQ(line.size(), 2);
    EXPECT_EQ(line[0].start, QPoint(40, 10));
    EXPECT_EQ(line[0].step, QPoint(0, 1));
    EXPECT_EQ(line[1].start, QPoint(40, 20));
    EXPECT_EQ(line[1].step, QPoint(0, -1));
    // Ten pixels down plus ten back up.
    EXPECT_EQ(line[0].length() + line[1].length(), 20);
}

TEST(MarchingAnts, RingHoldsEveryBandPixelAndLittleElse)
{
    const struct
    {
        int x1, y1, x2, y2;
    } cases[] = {{10, 10, 200, 120}, {300, 200, 100, 50}, {5, 5, 6, 6}, {40, 10, 40, 20}, {0, 0, 3840, 2160}};
    for (const auto &c : cases) {
        const QRegion ring = MarchingAnts::Ring(c.x1, c.y1, c.x2, c.y2);
        for (const BandPixel &p : pixels(c.x1, c.y1, c.x2, c.y2, 128))
            ASSERT_TRUE(ring.contains(p.point)) << c.x1 << "," << c.y1 << " " << p.point.x() << "," << p.point.y();
        qint64 area = 0;
        for (const QRect &r : ring)
            area += qint64(r.width()) * r.height();
        // The bound is about three times the perimeter, so a band a few pixels thick passes but a
        // filled rectangle fails. For 10,10 to 200,120 the perimeter is 604 and the bound is 1848,
        // while the interior alone is 20900.
        const qint64 perimeter = 2 * (std::abs(c.x2 - c.x1) + std::abs(c.y2 - c.y1)) + 4;
        EXPECT_LE(area, 3 * perimeter + 36) << "the ring must stay a thin frame, not the whole rectangle";
    }
}

TEST(RectSelection, PressDragNudgeAndRelease)
{
    RectSelection selection;
    // Press sets both corners to the point, so the band stays hidden until MoveTo gives it size.
    selection.Press({300, 200});
    EXPECT_FALSE(selection.BandVisible());
    EXPECT_EQ(selection.fRect, (SelectionRect{300, 200, 300, 200}));

    selection.MoveTo({100, 50});
    // During the drag the rectangle keeps the anchor in left and top.
    EXPECT_EQ(selection.fRect, (SelectionRect{300, 200, 100, 50}));
    EXPECT_TRUE(selection.BandVisible());

    // A nudge moves both corners: (300,200)-(100,50) becomes (303,198)-(103,48).
    selection.Nudge(3, 0);
    selection.Nudge(0, -2);
    EXPECT_EQ(QRect(QPoint(selection.X1, selection.Y1), QPoint(selection.X2, selection.Y2)),
              QRect(QPoint(303, 198), QPoint(103, 48)));

    // Release orders the corners so left ≤ right and top ≤ bottom, and also stores the result in
    // fRect.
    const SelectionRect released = selection.Release({1920, 1080});
    EXPECT_EQ(released, (SelectionRect{103, 48, 303, 198}));
    EXPECT_EQ(released.width(), 200);
    EXPECT_EQ(released.height(), 150);
    EXPECT_EQ(selection.fRect, released);
}

TEST(RectSelection, NudgesBeforeAnyPressOnlyMoveTheAnchorAndDrawNothing)
{
    RectSelection selection;
    // With no press, nudges only shift the anchor; Ring stays empty and Release returns an empty
    // rectangle.
    selection.Nudge(-1, 0);
    selection.Nudge(0, 1);
    EXPECT_FALSE(selection.BandVisible());
    EXPECT_TRUE(selection.Ring().isEmpty());
    EXPECT_TRUE(selection.Release({800, 600}).isEmpty());
}

TEST(RectSelection, ReleasedRectangleIsCutToTheMonitor)
{
    const struct
    {
        QPoint anchor, end;
        SelectionRect expected;
    } cases[] = {
        {{10, 10}, {110, 60}, {10, 10, 110, 60}},
        {{5, 5}, {-40, 30}, {0, 5, 5, 30}},        // dragged past the left edge
        {{600, 400}, {900, 700}, {600, 400, 800, 600}}, // past the right and bottom edges
        {{-30, -30}, {-10, -5}, {0, 0, 0, 0}},     // wholly off the monitor: nothing to cut
    };
    // Release clips to a monitor of the given size at the origin. For example, 600,400 to 900,700
    // is cut to 800,600, and a drag wholly at negative coordinates collapses to all zeros.
    for (const auto &c : cases) {
        RectSelection selection;
        selection.Press(c.anchor);
        selection.MoveTo(c.end);
        const SelectionRect released = selection.Release({800, 600});
        EXPECT_EQ(released, c.expected) << c.end.x() << "," << c.end.y();
    }

    // Arrow keys can push a whole rectangle past the edge as well.
    RectSelection nudged;
    nudged.Press({0, 0});
    nudged.MoveTo({20, 10});
    nudged.Nudge(-5, 0);
    // Nudging 0,0–20,10 left by 5 gives -5..15, which is cut back to 0..15.
    EXPECT_EQ(nudged.Release({800, 600}), (SelectionRect{0, 0, 15, 10}));
}
