#pragma once

#include "capture/forms/CaptureTheRect.h"
#include "platform/x11/X11Display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <type_traits>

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

// The picture that test window `seed` shows at (x, y) of its own: different for every pixel of a
// 256 x 256 window and for every seed, so any offset or mix-up shows.
inline QRgb WindowPixel(int x, int y, int seed)
{
    return qRgb((x + seed * 40) & 255, (y + seed * 90) & 255, (x * 3 + y * 5 + seed * 60) & 255);
}
QImage WindowPattern(const QSize &size, int seed);

// A window of another program: a client of its own on the X server that shows the picture of its seed
// (as its background, so the server paints it without a client's help). It goes with the object.
class TestClientWindow
{
public:
    enum class Title { NetWmName, WmNameOnly };

    TestClientWindow(const QRect &geometry, int seed, const QByteArray &title = {}, Title kind = Title::NetWmName);
    ~TestClientWindow();
    TestClientWindow(const TestClientWindow &) = delete;
    TestClientWindow &operator=(const TestClientWindow &) = delete;

    unsigned long id() const { return m_window; }
    // A window inside it, showing the picture of `seed`; its id.
    unsigned long addChild(const QRect &geometry, int seed);
    // Maps it and waits until it shows; under a window manager, until it sits in its frame.
    bool show(bool managed);

private:
    X11Display m_display;
    unsigned long m_window = 0;
};

// Mouse and keyboard as a user's hand, through XTest on a connection of its own.
class XTestHand
{
public:
    XTestHand();
    void moveTo(const QPoint &rootPosition);
    void button(int button, bool down);
    // A press and a release of the left button at `rootPosition`.
    void click(const QPoint &rootPosition);
    // Presses or lets go of one key, and leaves it so.
    void key(unsigned long keysym, bool down);
    void tapKey(unsigned long keysym, unsigned long modifierKeysym = 0);
    const X11Display &display() const { return m_display; }

private:
    X11Display m_display;
};

// Steps run one after another from the event loop (the capture's modal loop included): each waits
// until its condition holds, then acts. If the steps stall, or end with the form still open, the
// form is closed without a capture, so a failing test cannot hang. `Form` is the kind of capture form
// that the steps expect.
template <class Form>
class BasicCaptureScript
{
public:
    BasicCaptureScript &waitUntil(std::function<bool(Form *)> condition)
    {
        m_steps.append({std::move(condition), nullptr});
        return *this;
    }
    BasicCaptureScript &then(std::function<void(Form *)> action)
    {
        m_steps.append({nullptr, std::move(action)});
        return *this;
    }
    BasicCaptureScript &pause(int milliseconds)
    {
        auto clock = std::make_shared<QElapsedTimer>();
        m_steps.append({nullptr, [clock](Form *) { clock->start(); }});
        m_steps.append({[clock, milliseconds](Form *) { return clock->elapsed() >= milliseconds; }, nullptr});
        return *this;
    }
    // Starts polling; the first step waits for a capture form on the screen.
    void start(int timeoutMilliseconds = 15000)
    {
        // A form that runs, shows and holds the input.
        m_steps.prepend({[](Form *form) {
                             return form && form->isVisible() && form->windowHandle()
                                 && form->windowHandle()->isExposed();
                         },
                         nullptr});
        m_timeout = timeoutMilliseconds;
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }
    bool finished() const { return m_finished; }
    bool timedOut() const { return m_timedOut; }
    // Where the steps stalled, for the failure message.
    QString stall() const { return m_stall; }

private:
    struct Step
    {
        std::function<bool(Form *)> condition;
        std::function<void(Form *)> action;
    };

    void tick()
    {
        Form *form = qobject_cast<Form *>(FrozenMonitorForm::runningForm());
        while (m_next < m_steps.size()) {
            const Step &step = m_steps[m_next];
            if (step.condition && !step.condition(form))
                break;
            if (step.action)
                step.action(form);
            ++m_next;
            // Let the server's answers to what the step did come in before the next step looks.
            if (step.action)
                return;
        }
        const bool stalled = m_clock.elapsed() > m_timeout;
        if (m_next >= m_steps.size() || stalled) {
            m_timedOut = stalled && m_next < m_steps.size();
            if (m_timedOut) {
                m_stall = QStringLiteral("stalled at step %1 of %2").arg(m_next).arg(m_steps.size());
                if (form)
                    m_stall += QStringLiteral("; form at (%1,%2) %3x%4, scale %5")
                                   .arg(form->x()).arg(form->y()).arg(form->width()).arg(form->height())
                                   .arg(form->devicePixelRatioF());
                if constexpr (std::is_same_v<Form, TCaptureRectForm>) {
                    if (form)
                        m_stall += QStringLiteral(", anchor (%1,%2), moving corner (%3,%4)")
                                       .arg(form->selection().X1).arg(form->selection().Y1)
                                       .arg(form->selection().X2).arg(form->selection().Y2);
                }
            }
            m_finished = !m_timedOut;
            m_timer.stop();
            if (form && FrozenMonitorForm::runningForm() == form)
                QTimer::singleShot(200, form, [form] { form->close(); });
        }
    }

    QList<Step> m_steps;
    int m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_timeout = 0;
    bool m_finished = false;
    bool m_timedOut = false;
    QString m_stall;
};

using CaptureScript = BasicCaptureScript<TCaptureRectForm>;

// Steps of `script` that press the left button at `from` and drag to `to` (screen positions), each
// waiting until the form has followed; the button stays down.
void ScriptDrag(CaptureScript &script, XTestHand &hand, QPoint from, QPoint to);

// Waits, serving events, until `condition` holds or `milliseconds` have passed.
bool WaitFor(const std::function<bool()> &condition, int milliseconds = 5000);
