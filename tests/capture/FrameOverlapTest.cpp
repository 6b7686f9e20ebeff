#include "capture/scrolling/FrameOverlap.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using Kind = FrameOverlap::Kind;

QList<quint64> lines(std::initializer_list<quint64> values)
{
    return QList<quint64>(values);
}

QImage patterned(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x * 7 + y * 3) & 255));
    return image;
}

} // namespace

TEST(FrameOverlap, HowFarTheContentMoved)
{
    // Each number stands for one line of a frame.
    const struct
    {
        const char *what;
        QList<quint64> before, after;
        int preferred;
        FrameOverlap expected;
    } cases[] = {
        {"three lines", lines({1, 2, 3, 4, 5, 6, 7, 8}), lines({4, 5, 6, 7, 8, 9, 10, 11}), 0,
         {Kind::Shifted, 3, 0, 0}},
        {"one line", lines({1, 2, 3, 4, 5}), lines({2, 3, 4, 5, 6}), 0, {Kind::Shifted, 1, 0, 0}},
        // A single line in common proves nothing, unless the steps went that far before.
        {"all but one", lines({1, 2, 3, 4, 5}), lines({5, 6, 7, 8, 9}), 0, {Kind::Unmatched, 0, 0, 0}},
        {"all but one, steady steps", lines({1, 2, 3, 4, 5}), lines({5, 6, 7, 8, 9}), 4, {Kind::Shifted, 4, 0, 0}},
        {"nothing moved", lines({1, 2, 3}), lines({1, 2, 3}), 0, {Kind::Unchanged, 0, 3, 0}},
        {"a whole page", lines({1, 2, 3, 4}), lines({5, 6, 7, 8}), 0, {Kind::Unmatched, 0, 0, 0}},
        {"backwards is no match", lines({4, 5, 6, 7}), lines({1, 2, 3, 4}), 0, {Kind::Unmatched, 0, 0, 0}},
        // A header and a footer stay in place; only the lines between them scroll.
        {"header and footer", lines({90, 91, 1, 2, 3, 4, 5, 99}), lines({90, 91, 3, 4, 5, 6, 7, 99}), 0,
         {Kind::Shifted, 2, 2, 1}},
        // At the end of the content the last step is shorter than those before.
        {"short last step", lines({1, 2, 3, 4, 5, 6}), lines({3, 4, 5, 6, 7, 8}), 4, {Kind::Shifted, 2, 0, 0}},
        // A stretch of one colour matches many shifts: the previous step's wins when it fits...
        {"blank stretch", lines({1, 0, 0, 0, 0, 0, 0, 0}), lines({0, 0, 0, 0, 0, 0, 0, 2}), 3,
         {Kind::Shifted, 3, 0, 0}},
        // ...and without one, the smallest shift whose overlap shows two different lines.
        {"blank stretch, first step", lines({1, 0, 0, 0, 5, 0, 0, 0}), lines({0, 0, 0, 5, 0, 0, 0, 2}), 0,
         {Kind::Shifted, 1, 0, 0}},
        // Only blank lines overlapping prove nothing: a page that happens to end and start blank.
        {"blank seam", lines({1, 2, 3, 0, 0}), lines({0, 0, 7, 8, 9}), 0, {Kind::Unmatched, 0, 0, 0}},
        {"blank seam, steady steps", lines({1, 2, 3, 0, 0}), lines({0, 0, 7, 8, 9}), 3, {Kind::Shifted, 3, 0, 0}},
        // A preferred shift that does not match is passed over.
        {"new pace", lines({1, 2, 3, 4, 5, 6, 7, 8}), lines({3, 4, 5, 6, 7, 8, 9, 10}), 5, {Kind::Shifted, 2, 0, 0}},
        {"preferred past the end", lines({1, 2, 3, 4}), lines({2, 3, 4, 5}), 9, {Kind::Shifted, 1, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindFrameOverlap(c.before, c.after, c.preferred), c.expected) << c.what;
}

TEST(FrameOverlap, LinesAreComparedOverTheirMiddle)
{
    const QImage frame = patterned(200, 150);
    const QList<quint64> rows = LineHashes(frame, ScrollAxis::Vertical);
    const QList<quint64> columns = LineHashes(frame, ScrollAxis::Horizontal);
    ASSERT_EQ(rows.size(), 150);
    ASSERT_EQ(columns.size(), 200);
    EXPECT_EQ(LineHashes(frame.convertToFormat(QImage::Format_RGB888), ScrollAxis::Vertical), rows);

    // Rows are compared over columns 50 to 149, columns over rows 50 to 99: the scroll bars and the
    // parked pointer on the edges make no difference; a single pixel in the middle always does.
    const struct
    {
        QPoint pixel;
        bool rowChanges;
        bool columnChanges;
    } cases[] = {
        {{10, 70}, false, true}, {{160, 70}, false, true}, {{49, 70}, false, true},  {{50, 70}, true, true},
        {{149, 70}, true, true}, {{100, 20}, true, false}, {{100, 100}, true, false}, {{100, 99}, true, true},
    };
    for (const auto &c : cases) {
        QImage changed = frame;
        changed.setPixel(c.pixel, frame.pixel(c.pixel) ^ 0x00010000);
        const QList<quint64> changedRows = LineHashes(changed, ScrollAxis::Vertical);
        const QList<quint64> changedColumns = LineHashes(changed, ScrollAxis::Horizontal);
        EXPECT_EQ(changedRows[c.pixel.y()] != rows[c.pixel.y()], c.rowChanges) << c.pixel.x() << "," << c.pixel.y();
        EXPECT_EQ(changedColumns[c.pixel.x()] != columns[c.pixel.x()], c.columnChanges)
            << c.pixel.x() << "," << c.pixel.y();
        // Nothing else changes.
        int otherRows = 0;
        for (int y = 0; y < 150; ++y)
            otherRows += y != c.pixel.y() && changedRows[y] != rows[y];
        EXPECT_EQ(otherRows, 0);
    }
}

TEST(FrameOverlap, FramesOfAScrolledPicture)
{
    // Frames of 300 x 200 out of a taller and wider picture, with a header of 12 rows that stays.
    const QImage picture = patterned(500, 900);
    const auto frameAt = [&](int x, int y) {
        QImage frame = picture.copy(x, y, 300, 200);
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 300; ++column)
                frame.setPixel(column, row, qRgb(200, row * 10, 0));
        return frame;
    };
    const auto vertical = [](const QImage &frame) { return LineHashes(frame, ScrollAxis::Vertical); };
    const auto horizontal = [](const QImage &frame) { return LineHashes(frame, ScrollAxis::Horizontal); };

    EXPECT_EQ(FindFrameOverlap(vertical(frameAt(0, 0)), vertical(frameAt(0, 60))),
              (FrameOverlap{Kind::Shifted, 60, 12, 0}));
    EXPECT_EQ(FindFrameOverlap(vertical(frameAt(0, 0)), vertical(frameAt(0, 186))).shift, 186);
    EXPECT_EQ(FindFrameOverlap(vertical(frameAt(0, 0)), vertical(frameAt(0, 187))).kind, Kind::Unmatched);
    EXPECT_EQ(FindFrameOverlap(horizontal(frameAt(0, 30)), horizontal(frameAt(41, 30))).shift, 41);
    EXPECT_EQ(FindFrameOverlap(horizontal(frameAt(41, 30)), horizontal(frameAt(41, 30))).kind, Kind::Unchanged);
}
