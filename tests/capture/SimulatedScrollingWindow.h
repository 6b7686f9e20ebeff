#pragma once

#include "capture/scrolling/ScrollingCapture.h"
#include "capture/scrolling/ScrollingWindow.h"

#include <QMargins>
#include <QSize>

#include <functional>

// A window that scrolls a known picture, for the scrolling capture to capture without a screen. The
// picture shows in a viewport; bands that never scroll may lie around it (a header, a footer, side
// bars). Keys and the wheel step it by a set number of pixels, never past the picture's ends, and a run
// to the start by a hundred steps gets only so far.
class SimulatedScrollingWindow : public ScrollingWindow
{
public:
    // A colour for every pixel of the picture, different for every pixel of a 4096 x 4096 picture.
    static QRgb patternPixel(int x, int y)
    {
        return qRgb(x & 255, y & 255, (((x >> 8) & 15) << 4) | ((y >> 8) & 15));
    }

    // The picture the window scrolls, by its pixels and its size.
    std::function<QRgb(int x, int y)> content = patternPixel;
    QSize contentSize{600, 1500};
    QSize viewport{200, 150};
    QMargins bands;
    int lineStep = 37;
    int columnStep = 23;
    // A step moves by a whole viewport.
    bool pageSteps = false;
    bool ignoresSideways = false;
    // Grabs after an input that still show the window as it was, and whether the next one then shows it
    // halfway.
    int lateGrabs = 0;
    bool passesHalfway = false;
    // Inputs taken before the window refuses any more (the user went to another window); -1 never.
    int refuseAfter = -1;

    QPoint position;
    QPoint clientCorner{100, 60};
    QStringList classNames{QStringLiteral("sim"), QStringLiteral("Simulated")};

    // What happened to it.
    QList<ScrollInput> received;
    QPoint pointer{-1, -1};
    bool takenOver = false;
    int grabs = 0;
    int redraws = 0;
    qint64 pausedMilliseconds = 0;

    QSize clientSize() const
    {
        return {bands.left() + viewport.width() + bands.right(), bands.top() + viewport.height() + bands.bottom()};
    }
    QRect clientRect() override { return QRect(clientCorner, clientSize()); }
    QRect windowRect() override { return clientRect().adjusted(-4, -24, 4, 4); }
    QStringList windowClass() override { return classNames; }
    void takeOver(const QRect &area) override
    {
        takenOver = true;
        pointer = WheelPoint(area, ScrollStep::Down);
    }

    Sent send(const QList<ScrollInput> &inputs) override
    {
        const QPoint before = position;
        for (const ScrollInput &input : inputs) {
            if (refuseAfter >= 0 && received.size() >= refuseAfter)
                return Sent::Refused;
            received.append(input);
            apply(input);
        }
        if (position != before) {
            m_shown = before;
            m_lateLeft = lateGrabs;
            m_halfwayLeft = passesHalfway ? 1 : 0;
        }
        return Sent::Sent;
    }

    QImage grab(const QRect &area) override
    {
        ++grabs;
        QPoint shown = position;
        if (m_lateLeft > 0) {
            --m_lateLeft;
            shown = m_shown;
        } else if (m_halfwayLeft > 0) {
            --m_halfwayLeft;
            shown = (m_shown + position) / 2;
        }
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        const QRect client = clientRect();
        const QRect inside = area.intersected(client);
        for (int sy = inside.top(); sy <= inside.bottom(); ++sy) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(sy - area.top()));
            for (int sx = inside.left(); sx <= inside.right(); ++sx)
                row[sx - area.left()] = windowPixel(QPoint(sx, sy) - client.topLeft(), shown);
        }
        return image;
    }

    void pause(int milliseconds) override { pausedMilliseconds += milliseconds; }
    void redraw() override { ++redraws; }

    // The whole picture as the capture must stitch it: the bands around the whole content, the bottom one
    // `bottomRowsLost` rows short. Without steps sideways only the viewport's width of the content shows.
    QImage expectedPicture(bool sideways, int bottomRowsLost = 0) const
    {
        const int contentWidth = sideways && !ignoresSideways ? contentSize.width() : viewport.width();
        const QSize size(bands.left() + contentWidth + bands.right(),
                         bands.top() + contentSize.height() + bands.bottom() - bottomRowsLost);
        QImage image(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int cy = y - bands.top();
                const int cx = x - bands.left();
                QRgb pixel;
                if (cy < 0)
                    pixel = topBand(y);
                else if (cy >= contentSize.height())
                    pixel = bottomBand(cy - contentSize.height());
                else if (cx < 0)
                    pixel = leftBand(x);
                else if (cx >= contentWidth)
                    pixel = rightBand(cx - contentWidth);
                else
                    pixel = content(cx, cy);
                image.setPixel(x, y, pixel);
            }
        }
        return image;
    }

private:
    static QRgb topBand(int y) { return qRgb(250, (y * 40) & 255, 7); }
    static QRgb bottomBand(int y) { return qRgb(7, (y * 40) & 255, 250); }
    static QRgb leftBand(int x) { return qRgb((x * 40) & 255, 250, 100); }
    static QRgb rightBand(int x) { return qRgb((x * 40) & 255, 100, 250); }

    QRgb windowPixel(const QPoint &p, const QPoint &scrolled) const
    {
        if (p.y() < bands.top())
            return topBand(p.y());
        if (p.y() >= bands.top() + viewport.height())
            return bottomBand(p.y() - bands.top() - viewport.height());
        if (p.x() < bands.left())
            return leftBand(p.x());
        if (p.x() >= bands.left() + viewport.width())
            return rightBand(p.x() - bands.left() - viewport.width());
        return content(scrolled.x() + p.x() - bands.left(), scrolled.y() + p.y() - bands.top());
    }

    void apply(const ScrollInput &input)
    {
        const int down = pageSteps ? viewport.height() : lineStep;
        const int right = pageSteps ? viewport.width() : columnStep;
        ScrollStep way = input.wheel;
        if (input.kind == ScrollInput::Kind::Key) {
            switch (input.key) {
            case VK_NEXT:
                way = ScrollStep::Down;
                break;
            case VK_PRIOR:
                way = ScrollStep::Up;
                break;
            case VK_RIGHT:
                way = ScrollStep::Right;
                break;
            case VK_LEFT:
                way = ScrollStep::Left;
                break;
            case VK_HOME:
                position.setY(0);
                return;
            default:
                return;
            }
        }
        switch (way) {
        case ScrollStep::Down:
            position.ry() += down;
            break;
        case ScrollStep::Up:
            position.ry() -= down;
            break;
        case ScrollStep::Right:
            if (!ignoresSideways)
                position.rx() += right;
            break;
        case ScrollStep::Left:
            if (!ignoresSideways)
                position.rx() -= right;
            break;
        }
        position.setX(qBound(0, position.x(), qMax(0, contentSize.width() - viewport.width())));
        position.setY(qBound(0, position.y(), qMax(0, contentSize.height() - viewport.height())));
    }

    QPoint m_shown;
    int m_lateLeft = 0;
    int m_halfwayLeft = 0;
};
