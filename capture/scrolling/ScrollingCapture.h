#pragma once

#include "capture/scrolling/FrameOverlap.h"
#include "capture/scrolling/ScrollInputs.h"
#include "capture/scrolling/WindowExceptions.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class ScrollingWindow;

// Where a scrolling capture reads its window, and how it steps it.
struct ScrollCaptureArea
{
    QRect rect;
    // Rows below `rect` that the last strip takes in as well.
    int extraRows = 0;
    int scrollmode = 3;
    bool stopOnNoChange = false;
};

// The capture area of a window from its class names (WM_CLASS), its client and outer rectangles and the
// window-class exception lines: the first line for either class name moves the window's edges inwards
// by its insets (and may set the mode and blank-stop); otherwise the client area less its bottom row,
// with two classes of their own. Throws std::invalid_argument where CalcWindowExceptions does.
ScrollCaptureArea ScrollCaptureAreaFor(const QStringList &windowClass, const QRect &clientRect, const QRect &windowRect,
                                       const QString &Exceptionstrings, int scrollmode, const ScrollBarSizes &sizes);

// What measuring found in one direction: which strips make up the picture.
struct ScrollSteps
{
    // The first new line after k steps; 0 for the start, where the whole area counts.
    QList<int> offsets{0};
    // The last step that belongs to the picture; 0 when the window did not scroll this way.
    int count = 0;
    // Lines at the far end that stayed in place at every step (a footer, a scroll bar): they belong to the
    // last strip only.
    int trim = 0;

    // The strip of step k across an area `length` lines long.
    int stripLength(int k, int length) const { return length - offsets[k] - (k < count ? trim : 0); }
    int pictureLength(int length) const;
};

// At most 30 screens of 1920 x 1200 are stitched into one picture.
inline constexpr qint64 MaxStitchedPixels = 69'120'000;

// The stitched picture's size. Over MaxStitchedPixels both directions fall back to their first strip
// (count 0), so the picture is the area alone. Without strips sideways the extra rows come below.
QSize SizeStitchedPicture(ScrollSteps &vertical, ScrollSteps &horizontal, const QSize &area, int extraRows);

// The frame of `area` once the window has settled after a step (see ScrollingCapture): `known` as soon
// as it shows; a null frame when the screen cannot be read. With a null `before` any two equal frames in
// a row will do.
QImage SettledFrame(ScrollingWindow &window, const QRect &area, const QImage &before, const QImage &known = {});

// Where the pointer stands while the wheel turns the window one `way`: on the area's right edge for steps
// up and down, on its bottom edge for steps sideways. Both lie among the lines that the comparison of
// frames leaves out, and usually on the window's scroll bar for that way: a scroll bar takes a notch of
// either wheel as a step along itself, so the other one would step the window the wrong way.
QPoint WheelPoint(const QRect &area, ScrollStep way);

// Takes one picture of everything that a window can scroll to. It steps the window down from the top, and
// then right from the left, finding after each step how far the content moved by comparing the frame
// with the one before (FindFrameOverlap); if neither way scrolls it tries the next scroll mode, four
// modes at most. It then walks the same steps again, cutting from each frame the strip that the step
// uncovered, and at last steps the window back to where it was.
//
// Each step waits until the window has settled: until two frames in a row, 20 ms apart, are equal and
// differ from the frame before the step. A window that shows no change is given about a second before the
// step counts as changing nothing; one that never settles is taken as it is after that second.
class ScrollingCapture
{
public:
    static constexpr int PollMilliseconds = 20;
    static constexpr int PollLimit = 50;
    // Runs to the start before giving up on reaching it.
    static constexpr int RunLimit = 20;

    ScrollingCapture(ScrollingWindow &window, const ScrollCaptureArea &area);

    // The stitched picture (24 bits per pixel). A null picture when the capture had to stop because the
    // window refused a step (stopped()); it is then left where it was. Throws std::runtime_error when the
    // screen cannot be read or the picture cannot be had.
    QImage run();

    bool stopped() const { return m_stopped; }
    // The mode of the last pass, and what measuring found; for tests.
    int scrollmode() const { return m_mode; }
    const ScrollSteps &vertical() const { return m_vertical; }
    const ScrollSteps &horizontal() const { return m_horizontal; }

private:
    ScrollSteps measure(ScrollStep forward);
    QImage stitch(const QSize &size);
    // Steps the window back to where it showed `saved`, or at most one step before that.
    void restore(const QImage &saved);
    enum class Walk { Reached, Near, NotFound };
    // Steps from `frame` (updated as it goes) towards the place that showed `saved`.
    Walk walkTo(QImage &frame, const QImage &saved, ScrollStep forward);

    bool sendStep(ScrollStep step);
    // Runs to the start on the ways asked for until the frame shows `known` (by default the top-left
    // frame, once seen) or stops changing. Returns the frame there.
    QImage runToStart(bool left, bool top, const QImage &known = {});
    // The frame once the window has settled after a step; `known` ends the wait as soon as it shows.
    QImage settle(const QImage &before, const QImage &known);
    QImage grab();
    QImage grabArea(const QRect &area);

    ScrollingWindow &m_window;
    ScrollCaptureArea m_area;
    int m_mode;
    bool m_stopped = false;
    // The frame at the top-left corner, once seen.
    QImage m_start;
    ScrollSteps m_vertical;
    ScrollSteps m_horizontal;
};
