#include "capture/scrolling/FrameOverlap.h"
#include "capture/scrolling/ScrollInputs.h"
#include "capture/scrolling/ScrollMarkers.h"
#include "capture/scrolling/ScrollingCapture.h"
#include "capture/scrolling/WindowExceptions.h"

#include <gtest/gtest.h>

#include <QImage>

#include <stdexcept>

namespace {

QImage blackArea(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Rows become columns, for the sideways search.
QImage transposed(const QImage &image)
{
    return image.transformed(QTransform().rotate(90)).mirrored(true, false);
}

} // namespace

TEST(ScrollMarkers, SearchesTheMiddleClearOfTheEdges)
{
    const struct
    {
        int size;
        int from;
        int first;
        int last;
    } cases[] = {
        {111, 0, 50, 60}, {110, 0, 20, 89}, {51, 0, 20, 30}, {50, 7, 7, 49}, {400, 0, 50, 349},
    };
    for (const auto &c : cases) {
        const MarkerSpan span = MarkerSearchSpan(c.size, c.from);
        EXPECT_EQ(span.first, c.first) << c.size;
        EXPECT_EQ(span.last, c.last) << c.size;

        // A pixel just outside the span is not seen; one at either end of it is.
        QImage area = blackArea(c.size, 80);
        if (c.first > 0)
            area.setPixel(c.first - 1, 10, qRgb(255, 255, 255));
        if (c.last + 1 < c.size)
            area.setPixel(c.last + 1, 12, qRgb(255, 255, 255));
        area.setPixel(c.last, 30, qRgb(0, 0, 1));
        area.setPixel(c.first, 40, qRgb(1, 0, 0));
        EXPECT_EQ(LocateMarkerOffsetVertical(area, c.size, 80, c.from, 0), 30) << c.size;
        EXPECT_EQ(LocateMarkerOffsetVertical(area, c.size, 80, c.from, 31), 40) << c.size;
        EXPECT_EQ(LocateMarkerOffsetHorizontal(transposed(area), 80, c.size, 0, c.from), 30) << c.size;
    }
}

TEST(ScrollMarkers, TheMarkerFindsWhereTheNewContentStarts)
{
    // A step uncovered 37 new rows of a 400-row area: everything above them is still black.
    QImage area = blackArea(300, 400);
    for (int y = 363; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            area.setPixel(x, y, qRgb(x & 255, y & 255, 9));
    area.setPixel(60, 363, qRgb(0, 0, 0)); // the first new row need not be coloured everywhere
    EXPECT_EQ(LocateMarkerOffsetVertical(area, 300, 400, 0, 0), 363);
    EXPECT_EQ(LocateMarkerOffsetVertical(blackArea(300, 400), 300, 400, 0, 0), 400);
    EXPECT_EQ(LocateMarkerOffsetVertical(area, 300, 400, 0, 400), 400);
    // A format without a pad byte and a picture smaller than the area: outside it nothing is black.
    EXPECT_EQ(LocateMarkerOffsetVertical(area.convertToFormat(QImage::Format_RGB888), 300, 400, 0, 0), 363);
    EXPECT_EQ(LocateMarkerOffsetVertical(blackArea(300, 100), 300, 400, 0, 0), 100);

    QImage sideways = blackArea(400, 300);
    for (int y = 0; y < 300; ++y)
        sideways.setPixel(390, y, qRgb(0, 200, 0));
    EXPECT_EQ(LocateMarkerOffsetHorizontal(sideways, 400, 300, 0, 0), 390);
    EXPECT_EQ(LocateMarkerOffsetHorizontal(sideways, 390, 300, 0, 0), 390);
}

TEST(ScrollMarkers, MarkingMakesTheAreaBlank)
{
    QImage screen(640, 480, QImage::Format_RGB888);
    screen.fill(qRgb(12, 34, 56));
    EXPECT_EQ(MarkDc(screen, 100, 50, 200, 120), 1);
    EXPECT_TRUE(IsBlankBitmap(screen.copy(100, 50, 200, 120), 200, 120));
    EXPECT_FALSE(IsBlankBitmap(screen.copy(99, 50, 200, 120), 200, 120));
    EXPECT_FALSE(IsBlankBitmap(screen.copy(100, 50, 201, 120), 201, 120));
    EXPECT_EQ(screen.pixel(300, 170), qRgb(12, 34, 56));
    QImage nearlyBlank = blackArea(50, 40);
    nearlyBlank.setPixel(49, 39, qRgb(0, 1, 0));
    EXPECT_FALSE(IsBlankBitmap(nearlyBlank, 50, 40));
    EXPECT_TRUE(IsBlankBitmap(nearlyBlank, 49, 40));
}

TEST(WindowExceptions, FieldsAndLinesAreCutAsTheSettingsAreWritten)
{
    const struct
    {
        QString value;
        QStringList fields;
    } fields[] = {
        {"", {""}},
        {"a;", {"a", ""}},
        {"a;;b", {"a", "", "b"}},
        {";", {"", ""}},
        {"Edit;0;0;s;s;blankstop", {"Edit", "0", "0", "s", "s", "blankstop"}},
    };
    QStringList sl{"left over"};
    for (const auto &c : fields) {
        ParseDelimited(sl, c.value, QStringLiteral(";"));
        EXPECT_EQ(sl, c.fields) << qPrintable(c.value);
    }

    EXPECT_EQ(ExceptionLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(ExceptionLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(ExceptionLines("a\n\rb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(ExceptionLines(""), QStringList());
}

TEST(WindowExceptions, TheFirstLineForTheClassSetsInsetsAndKeywords)
{
    const ScrollBarSizes sizes{17, 15};
    const struct
    {
        const char *lines;
        int line;
        int x1o, y1o, x2o, y2o;
        int scrollmode;
        bool stop;
        const char *extras;
    } cases[] = {
        // No line for the class: nothing is written.
        {"", -1, 9, 9, 9, 9, 3, false, "untouched"},
        {"Other;1;2;3;4", -1, 9, 9, 9, 9, 3, false, "untouched"},
        {"edit;1;2;3;4", -1, 9, 9, 9, 9, 3, false, "untouched"},
        // Four fields never match, whatever they hold.
        {"Edit;1;2;3\nEdit;0;0;s;s;blankstop", 1, 0, 0, 17, 15, 3, true, "blankstop"},
        // Five fields write the insets but no extras; negative insets widen the area.
        {"Edit;-3;0;s;-1", 0, -3, 0, 17, -1, 3, false, "untouched"},
        // Keywords anywhere in the further fields; "sendkeys" wins over "bylines" in either order.
        {"Edit;0;0;0;0;x;bylines;y", 0, 0, 0, 0, 0, 1, false, "x;bylines;y"},
        {"Edit;0;0;0;0;sendkeys;bylines", 0, 0, 0, 0, 0, 2, false, "sendkeys;bylines"},
        {"Edit;0;0;0;0;bylines;sendkeys", 0, 0, 0, 0, 0, 2, false, "bylines;sendkeys"},
        {"Edit;0;0;0;0;debug", 0, 0, 0, 0, 0, 3, false, "debug"},
        {"Edit;0;0;0;0;", 0, 0, 0, 0, 0, 3, false, ""},
        // The first match wins.
        {"Edit;1;1;1;1\r\nEdit;2;2;2;2;blankstop", 0, 1, 1, 1, 1, 3, false, "untouched"},
        {"\r\n\r\nEdit;s;s;2;2", 2, 17, 15, 2, 2, 3, false, "untouched"},
    };
    for (const auto &c : cases) {
        int x1o = 9, y1o = 9, x2o = 9, y2o = 9, scrollmode = 3;
        bool stop = false;
        QString extras = QStringLiteral("untouched");
        const int line = CalcWindowExceptions("Edit", c.lines, x1o, y1o, x2o, y2o, scrollmode, stop, extras, sizes);
        EXPECT_EQ(line, c.line) << c.lines;
        EXPECT_EQ(QList<int>({x1o, y1o, x2o, y2o}), QList<int>({c.x1o, c.y1o, c.x2o, c.y2o})) << c.lines;
        EXPECT_EQ(scrollmode, c.scrollmode) << c.lines;
        EXPECT_EQ(stop, c.stop) << c.lines;
        EXPECT_EQ(extras, QString::fromUtf8(c.extras)) << c.lines;
    }
}

// Only the line that the window's class takes is read: a mistake in another class's line concerns no
// capture of this window, one in the line it takes is found before anything happens.
TEST(WindowExceptions, OnlyTheLineTheWindowTakesIsRead)
{
    const QString lines = QStringLiteral("Edit;0;0;s;s\nOther;0;x;0;0\nShort;y;z\nOther;1;1;1;1");
    const struct {
        QStringList classes;
        QString lines;
        int line;       // the line the window takes
        QString fault;
    } cases[] = {
        {{"Edit"}, lines, 0, {}},
        {{"Short"}, lines, -1, {}}, // four fields never match
        {{"Nothing"}, lines, -1, {}},
        {{"Other"}, lines, 1, QStringLiteral("窗口类例外设置第2行：“x”不是有效的整数值。")},
        // Either name of a window may be the one a line names; the earlier line wins.
        {{"Other", "Edit"}, lines, 0, {}},
        {{"Edit"}, QStringLiteral("Edit;0;0;S;0"), 0, QStringLiteral("窗口类例外设置第1行：“S”不是有效的整数值。")},
        {{"Edit"}, QStringLiteral("Short;y;z;w\n;;;;\nEdit;+4;-0;s; 7 ;bylines"), 2, {}},
        {{""}, QStringLiteral("Edit;0;0;s;s\n;;;;"), 1, QStringLiteral("窗口类例外设置第2行：“”不是有效的整数值。")},
        // A later line of the class is never read.
        {{"Edit"}, QStringLiteral("Edit;1;2;3;4\nEdit;x;0;0;0"), 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.toStdString() + " for " + c.classes.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(MatchingExceptionLine(c.classes, c.lines), c.line);
        EXPECT_EQ(WindowExceptionsFault(c.lines, c.classes), c.fault);
    }

    // Asked directly, a bad line for the class raises the same message and writes nothing.
    int x1o = 5, y1o = 5, x2o = 5, y2o = 5, scrollmode = 3;
    bool stop = false;
    QString extras;
    try {
        CalcWindowExceptions("Other", lines, x1o, y1o, x2o, y2o, scrollmode, stop, extras, {});
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), WindowExceptionsFault(lines, {QStringLiteral("Other")}));
    }
    EXPECT_EQ(QList<int>({x1o, y1o, x2o, y2o}), QList<int>({5, 5, 5, 5}));
    EXPECT_EQ(CalcWindowExceptions("Edit", lines, x1o, y1o, x2o, y2o, scrollmode, stop, extras, {}), 0);
}

TEST(ScrollCaptureArea, ByExceptionLineOrByClass)
{
    const ScrollBarSizes sizes{17, 15};
    const QRect client(100, 80, 400, 300);
    const QRect window(96, 56, 408, 328);
    const struct
    {
        QStringList classes;
        const char *lines;
        int scrollmode;
        QRect rect;
        int extraRows;
        int mode;
        bool stop;
    } cases[] = {
        // By default the client area without its bottom row.
        {{"editor", "Editor"}, "", 3, QRect(100, 80, 400, 299), 0, 3, false},
        {{}, "", 1, QRect(100, 80, 400, 299), 0, 1, false},
        // A line takes its insets off the whole window, and may set the mode and blank-stop.
        {{"editor", "Editor"}, "Editor;0;0;s;s;blankstop;sendkeys", 3, QRect(96, 56, 408 - 17, 328 - 15), 0, 2, true},
        {{"editor", "Editor"}, "editor;4;24;4;4", 0, client, 0, 0, false},
        {{"editor", "Editor"}, "Editor;-2;0;0;0", 3, QRect(94, 56, 410, 328), 0, 3, false},
        // The earlier line wins, whichever class name it names.
        {{"editor", "Editor"}, "Editor;1;1;1;1\neditor;2;2;2;2", 3, window.adjusted(1, 1, -1, -1), 0, 3, false},
        {{"editor", "Editor"}, "editor;2;2;2;2\nEditor;1;1;1;1", 3, window.adjusted(2, 2, -2, -2), 0, 3, false},
        // Two classes of their own, unless a line names them.
        {{"Internet Explorer_Server"}, "", 3, QRect(100, 80, 400 - 17 - 2, 300 - 15 - 2), 15, 3, false},
        {{"Internet Explorer_Server"}, "Internet Explorer_Server;0;0;0;0", 3, window, 0, 3, false},
        {{"MozillaWindowClass"}, "", 3, window, 0, 2, false},
    };
    for (const auto &c : cases) {
        const ScrollCaptureArea area = ScrollCaptureAreaFor(c.classes, client, window, c.lines, c.scrollmode, sizes);
        EXPECT_EQ(area.rect, c.rect) << c.lines;
        EXPECT_EQ(area.extraRows, c.extraRows) << c.lines;
        EXPECT_EQ(area.scrollmode, c.mode) << c.lines;
        EXPECT_EQ(area.stopOnNoChange, c.stop) << c.lines;
    }
}

TEST(ScrollInputs, WhatEachModeSends)
{
    const ScrollInput pageDown = ScrollInput::pressKey(VK_NEXT);
    const ScrollInput pageUp = ScrollInput::pressKey(VK_PRIOR);
    const auto wheel = [](ScrollStep way) { return ScrollInput::turnWheel(way); };
    const struct
    {
        int mode;
        QList<ScrollInput> down, up, right, left;
    } cases[] = {
        {0, {pageDown}, {pageUp}, {wheel(ScrollStep::Right)}, {wheel(ScrollStep::Left)}},
        {1,
         {wheel(ScrollStep::Down)},
         {wheel(ScrollStep::Up)},
         {wheel(ScrollStep::Right)},
         {wheel(ScrollStep::Left)}},
        {2, {pageDown}, {pageUp}, {ScrollInput::pressKey(VK_RIGHT)}, {ScrollInput::pressKey(VK_LEFT)}},
        {3, {wheel(ScrollStep::Down)}, {wheel(ScrollStep::Up)}, {}, {}},
        {7, {wheel(ScrollStep::Down)}, {wheel(ScrollStep::Up)}, {}, {}},
        {-1, {wheel(ScrollStep::Down)}, {wheel(ScrollStep::Up)}, {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ScrollStepInputs(ScrollStep::Down, c.mode), c.down) << c.mode;
        EXPECT_EQ(ScrollStepInputs(ScrollStep::Up, c.mode), c.up) << c.mode;
        EXPECT_EQ(ScrollStepInputs(ScrollStep::Right, c.mode), c.right) << c.mode;
        EXPECT_EQ(ScrollStepInputs(ScrollStep::Left, c.mode), c.left) << c.mode;
    }

    // A run to the top: a hundred steps up, then Home in the key and wheel modes only.
    for (int mode : {0, 1, 2, 3, 4}) {
        const QList<ScrollInput> run = RunToStartInputs(ScrollStep::Up, mode);
        const bool home = mode == 2 || mode == 3;
        ASSERT_EQ(run.size(), 100 + (home ? 1 : 0)) << mode;
        EXPECT_EQ(run.count(ScrollStepInputs(ScrollStep::Up, mode).first()), 100) << mode;
        EXPECT_EQ(run.last() == ScrollInput::pressKey(VK_HOME), home) << mode;
    }
    EXPECT_EQ(RunToStartInputs(ScrollStep::Left, 2), QList<ScrollInput>(100, ScrollInput::pressKey(VK_LEFT)));
    EXPECT_EQ(RunToStartInputs(ScrollStep::Left, 3), QList<ScrollInput>(100, ScrollInput::turnWheel(ScrollStep::Left)));
}
