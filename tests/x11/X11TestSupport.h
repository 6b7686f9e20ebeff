#pragma once

#include "capture/CaptureTheRect.h"
#include "platform/x11/X11Display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>

// A colour that differs for every pixel of a 4096 x 4096 screen, so any offset shows.
inline QRgb PatternPixel(int x, int y)
{
    return qRgb(x & 255, y & 255, (((x >> 8) & 15) << 4) | ((y >> 8) & 15));
}

// The pattern as the screen must show it at `rect`, 24 bits per pixel.
QImage PatternPart(const QRect &rect);

// Lays the pattern on the root window's background for as long as it lives: whatever part of the
// screen no window covers shows it, and keeps showing it after windows go away.
class RootPattern
{
public:
    explicit RootPattern(const X11Display &display);
    ~RootPattern();
    RootPattern(const RootPattern &) = delete;
    RootPattern &operator=(const RootPattern &) = delete;

private:
    X11Display m_display;
};

// Mouse and keyboard as a user's hand, through XTest on a connection of its own.
class XTestHand
{
public:
    XTestHand();
    void moveTo(const QPoint &rootPosition);
    void button(int button, bool down);
    void tapKey(unsigned long keysym, unsigned long modifierKeysym = 0);
    const X11Display &display() const { return m_display; }

private:
    X11Display m_display;
};

// Steps run one after another from the event loop (the capture's modal loop included): each waits
// until its condition holds, then acts. If the steps stall, or end with the form still open, the
// form is closed without a capture, so a failing test cannot hang.
class CaptureScript
{
public:
    CaptureScript &waitUntil(std::function<bool(TCaptureRectForm *)> condition);
    CaptureScript &then(std::function<void(TCaptureRectForm *)> action);
    CaptureScript &pause(int milliseconds);
    // Starts polling; the first step waits for a capture form on the screen.
    void start(int timeoutMilliseconds = 15000);
    bool finished() const { return m_finished; }
    bool timedOut() const { return m_timedOut; }
    // Where the steps stalled, for the failure message.
    QString stall() const { return m_stall; }

private:
    struct Step
    {
        std::function<bool(TCaptureRectForm *)> condition;
        std::function<void(TCaptureRectForm *)> action;
    };
    void tick();

    QList<Step> m_steps;
    int m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_timeout = 0;
    bool m_finished = false;
    bool m_timedOut = false;
    QString m_stall;
};

// Waits, serving events, until `condition` holds or `milliseconds` have passed.
bool WaitFor(const std::function<bool()> &condition, int milliseconds = 5000);
