#include "capture/scrolling/ScrollingCapture.h"

#include "capture/screens/CaptureScreen.h"
#include "capture/scrolling/ScrollingWindow.h"

#include <QPainter>

#include <stdexcept>

namespace {

ScrollAxis axisOf(ScrollStep step)
{
    return step == ScrollStep::Down || step == ScrollStep::Up ? ScrollAxis::Vertical : ScrollAxis::Horizontal;
}

int lengthAlong(const QRect &area, ScrollAxis axis)
{
    return axis == ScrollAxis::Vertical ? area.height() : area.width();
}

// A pass in the page mode takes at most 199 steps each way and gives up after 50 steps in a row that
// brought nothing; the other modes go smaller steps.
int stepLimit(int scrollmode)
{
    return scrollmode == 0 ? 200 : 500;
}

int idleLimit(int scrollmode)
{
    return scrollmode == 0 ? 50 : 200;
}

ScrollStep backOf(ScrollStep forward)
{
    return forward == ScrollStep::Down ? ScrollStep::Up : ScrollStep::Left;
}

} // namespace

ScrollCaptureArea ScrollCaptureAreaFor(const QStringList &windowClass, const QRect &clientRect, const QRect &windowRect,
                                       const QString &Exceptionstrings, int scrollmode, const ScrollBarSizes &sizes)
{
    ScrollCaptureArea area;
    area.scrollmode = scrollmode;

    // Either class name may be the one a line names; the earlier line wins, and only it is read.
    const int matched = MatchingExceptionLine(windowClass, Exceptionstrings);
    if (matched >= 0) {
        QStringList fields;
        ParseDelimited(fields, ExceptionLines(Exceptionstrings)[matched], QStringLiteral(";"));
        int x1o = 0, y1o = 0, x2o = 0, y2o = 0;
        bool stop = false;
        QString extras;
        CalcWindowExceptions(fields[0], Exceptionstrings, x1o, y1o, x2o, y2o, area.scrollmode, stop, extras, sizes);
        area.rect = windowRect.adjusted(x1o, y1o, -x2o, -y2o);
        area.stopOnNoChange = stop;
        return area;
    }

    // The window manager's frame is a window of its own on X11, so the client area starts at the client
    // window's corner, not the frame's.
    if (windowClass.contains(QLatin1String("Internet Explorer_Server"))) {
        area.rect = QRect(clientRect.topLeft(), QSize(clientRect.width() - sizes.verticalWidth - 2,
                                                      clientRect.height() - sizes.horizontalHeight - 2));
        area.extraRows = sizes.horizontalHeight;
    } else if (windowClass.contains(QLatin1String("MozillaWindowClass"))) {
        area.rect = windowRect;
        area.scrollmode = 2;
    } else {
        area.rect = QRect(clientRect.topLeft(), QSize(clientRect.width(), clientRect.height() - 1));
    }
    return area;
}

int ScrollSteps::pictureLength(int length) const
{
    int total = 0;
    for (int k = 0; k <= count; ++k)
        total += stripLength(k, length);
    return total;
}

QSize SizeStitchedPicture(ScrollSteps &vertical, ScrollSteps &horizontal, const QSize &area, int extraRows)
{
    qint64 width = horizontal.pictureLength(area.width());
    qint64 height = vertical.pictureLength(area.height());
    if (width * height > MaxStitchedPixels) {
        vertical.count = 0;
        horizontal.count = 0;
        width = area.width();
        height = area.height();
    }
    if (horizontal.count == 0)
        height += extraRows;
    return QSize(int(width), int(height));
}

QImage SettledFrame(ScrollingWindow &window, const QRect &area, const QImage &before, const QImage &known)
{
    QImage last;
    for (int poll = 0; poll < ScrollingCapture::PollLimit; ++poll) {
        window.pause(ScrollingCapture::PollMilliseconds);
        QImage frame = window.grab(area);
        if (frame.isNull())
            return frame;
        if (!known.isNull() && frame == known)
            return frame;
        if (!last.isNull() && frame == last && frame != before)
            return frame;
        last = std::move(frame);
    }
    return last;
}

QPoint WheelPoint(const QRect &area, ScrollStep way)
{
    if (axisOf(way) == ScrollAxis::Horizontal)
        return QPoint(area.center().x(), area.bottom() - qMin(8, area.height() / 4));
    return QPoint(area.right() - qMin(8, area.width() / 4), area.center().y());
}

ScrollingCapture::ScrollingCapture(ScrollingWindow &window, const ScrollCaptureArea &area)
    : m_window(window)
    , m_area(area)
    , m_mode(area.scrollmode)
{
}

QImage ScrollingCapture::run()
{
    const QImage saved = settle(QImage(), QImage());
    for (int pass = 1; pass <= 4; ++pass) {
        if (pass > 1)
            m_mode = m_mode + 1 >= 4 ? 0 : m_mode + 1;
        m_vertical = measure(ScrollStep::Down);
        if (!m_stopped)
            m_horizontal = measure(ScrollStep::Right);
        if (m_stopped)
            return {};
        if (m_vertical.count > 0 || m_horizontal.count > 0)
            break;
    }
    const QSize size = SizeStitchedPicture(m_vertical, m_horizontal, m_area.rect.size(), m_area.extraRows);
    QImage picture = stitch(size);
    if (m_stopped)
        return {};
    restore(saved);
    return m_stopped ? QImage() : picture;
}

ScrollSteps ScrollingCapture::measure(ScrollStep forward)
{
    const ScrollAxis axis = axisOf(forward);
    const int length = lengthAlong(m_area.rect, axis);
    ScrollSteps steps;
    QImage before = runToStart(true, true);
    if (m_stopped || ScrollStepInputs(forward, m_mode).isEmpty())
        return steps;

    QList<quint64> beforeLines = LineHashes(before, axis);
    QList<FrameOverlap> found;
    int preferredShift = 0;
    for (int k = 1;; ++k) {
        if (!sendStep(forward))
            return steps;
        const QImage after = settle(before, {});
        if (m_area.stopOnNoChange && k >= 2 && after == before) {
            steps.count = k - 1;
            break;
        }
        const QList<quint64> afterLines = LineHashes(after, axis);
        const FrameOverlap overlap = FindFrameOverlap(beforeLines, afterLines, preferredShift);
        if (overlap.kind == FrameOverlap::Kind::Unchanged)
            break;
        found.append(overlap);
        if (overlap.kind == FrameOverlap::Kind::Shifted) {
            steps.count = k;
            preferredShift = overlap.shift;
        }
        if (k - steps.count > idleLimit(m_mode) || k + 1 >= stepLimit(m_mode))
            break;
        before = after;
        beforeLines = afterLines;
    }

    // What stayed in place at every step is a header or a footer. The header stays in the first strip;
    // the footer goes into the last one only, so every strip but the last ends above it.
    int head = length;
    int tail = length;
    for (int k = 0; k < steps.count; ++k) {
        head = qMin(head, found[k].head);
        tail = qMin(tail, found[k].tail);
    }
    steps.trim = steps.count > 0 ? tail : 0;
    for (int k = 1; k <= steps.count; ++k) {
        const FrameOverlap &overlap = found[k - 1];
        // A step that showed nothing of the frame before (a whole page) gives a whole strip below the
        // header.
        steps.offsets.append(overlap.kind == FrameOverlap::Kind::Shifted ? length - steps.trim - overlap.shift
                                                                           : head);
    }
    return steps;
}

QImage ScrollingCapture::stitch(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB888);
    if (picture.isNull()) {
        const QString message = QStringLiteral("内存不足，无法拼接 %1 × %2 像素的滚动截图");
        throw std::runtime_error(message.arg(size.width()).arg(size.height()).toStdString());
    }
    QImage frame = runToStart(true, true);
    QPainter painter(&picture);
    const QRect &area = m_area.rect;
    int y = 0;
    for (int r = 0; r <= m_vertical.count && !m_stopped; ++r) {
        if (r > 0) {
            if (!sendStep(ScrollStep::Down))
                break;
            frame = settle(frame, {});
        }
        const QImage rowStart = frame;
        const int height = m_vertical.stripLength(r, area.height());
        const int extraRows = r == m_vertical.count && m_horizontal.count == 0 ? m_area.extraRows : 0;
        int x = 0;
        for (int c = 0; c <= m_horizontal.count; ++c) {
            if (c > 0) {
                if (!sendStep(ScrollStep::Right))
                    break;
                frame = settle(frame, {});
            }
            const int width = m_horizontal.stripLength(c, area.width());
            const QRect strip(m_horizontal.offsets[c], m_vertical.offsets[r], width, height);
            if (extraRows > 0) {
                const QRect taller = strip.translated(area.topLeft()).adjusted(0, 0, 0, extraRows);
                painter.drawImage(QPoint(x, y), grabArea(taller));
            } else {
                painter.drawImage(QPoint(x, y), frame, strip);
            }
            x += width;
        }
        // Back to the row's left end, whose frame is known, before the next step down.
        if (m_horizontal.count > 0 && r < m_vertical.count)
            frame = runToStart(true, false, rowStart);
        y += height + extraRows;
    }
    return picture;
}

void ScrollingCapture::restore(const QImage &saved)
{
    // Down from the top first: a window is seldom scrolled sideways. The rows of a frame shifted sideways
    // never match, so a window scrolled sideways only is found on the way right from the top, and one
    // scrolled both ways is left at the top-left corner.
    QImage frame = runToStart(true, true);
    Walk walk = walkTo(frame, saved, ScrollStep::Down);
    if (walk == Walk::NotFound) {
        frame = runToStart(false, true);
        walk = walkTo(frame, saved, ScrollStep::Right);
    }
    if (walk == Walk::NotFound)
        runToStart(true, true);
}

ScrollingCapture::Walk ScrollingCapture::walkTo(QImage &frame, const QImage &saved, ScrollStep forward)
{
    // Frames are compared over their middle, as in measuring: the scroll bar and the parked pointer's
    // hover on it may look different at the very same place.
    const ScrollAxis axis = axisOf(forward);
    const QList<quint64> savedLines = LineHashes(saved, axis);
    const auto whereIs = [&](const QImage &shown) {
        return FindFrameOverlap(savedLines, LineHashes(shown, axis)).kind;
    };
    if (whereIs(frame) == FrameOverlap::Kind::Unchanged)
        return Walk::Reached;
    if (ScrollStepInputs(forward, m_mode).isEmpty())
        return Walk::NotFound;
    for (int k = 1; k < stepLimit(m_mode); ++k) {
        if (!sendStep(forward))
            return Walk::NotFound;
        const QImage next = settle(frame, saved);
        const FrameOverlap::Kind where = whereIs(next);
        if (where == FrameOverlap::Kind::Unchanged) {
            frame = next;
            return Walk::Reached;
        }
        if (next == frame)
            return Walk::NotFound;
        // Once the frame shows what the saved one showed further along, the saved place lies within the
        // last step: the step goes back, and the window stands at most one step before it.
        if (where == FrameOverlap::Kind::Shifted) {
            if (!sendStep(backOf(forward)))
                return Walk::NotFound;
            frame = settle(next, frame);
            return Walk::Near;
        }
        frame = next;
    }
    return Walk::NotFound;
}

bool ScrollingCapture::sendStep(ScrollStep step)
{
    if (!m_stopped && m_window.send(ScrollStepInputs(step, m_mode)) == ScrollingWindow::Sent::Refused)
        m_stopped = true;
    return !m_stopped;
}

QImage ScrollingCapture::runToStart(bool left, bool top, const QImage &known)
{
    const QImage &target = known.isNull() ? m_start : known;
    QImage frame = grab();
    for (int run = 0; run < RunLimit; ++run) {
        const QList<ScrollInput> inputs = (left ? RunToStartInputs(ScrollStep::Left, m_mode) : QList<ScrollInput>())
            + (top ? RunToStartInputs(ScrollStep::Up, m_mode) : QList<ScrollInput>());
        if (inputs.isEmpty())
            return frame;
        if (m_window.send(inputs) == ScrollingWindow::Sent::Refused) {
            m_stopped = true;
            return frame;
        }
        const QImage next = settle(frame, target);
        if (!target.isNull() && next == target)
            return next;
        if (next == frame) {
            // The start itself; its frame lets later runs end as soon as they reach it.
            if (left && top)
                m_start = next;
            return next;
        }
        frame = next;
    }
    return frame;
}

QImage ScrollingCapture::settle(const QImage &before, const QImage &known)
{
    QImage frame = SettledFrame(m_window, m_area.rect, before, known);
    if (frame.isNull())
        throw std::runtime_error(UnreadableScreenMessage);
    return frame;
}

QImage ScrollingCapture::grab()
{
    return grabArea(m_area.rect);
}

QImage ScrollingCapture::grabArea(const QRect &area)
{
    QImage frame = m_window.grab(area);
    if (frame.isNull())
        throw std::runtime_error(UnreadableScreenMessage);
    return frame;
}
