#include "capture/scrolling/X11ScrollingWindow.h"

#include "capture/scrolling/ScrollingCapture.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11SyntheticInput.h"
#include "platform/x11/X11Windows.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// The mouse buttons that turn the wheel one notch.
unsigned int wheelButton(ScrollStep way)
{
    switch (way) {
    case ScrollStep::Up:
        return 4;
    case ScrollStep::Down:
        return 5;
    case ScrollStep::Left:
        return 6;
    case ScrollStep::Right:
        return 7;
    }
    return 5;
}

} // namespace

X11ScrollingWindow::X11ScrollingWindow(X11Display display, unsigned long window)
    : m_display(display)
    , m_window(window)
    , m_grabber(display)
    , m_input(display, window, [this](int milliseconds) { pause(milliseconds); })
{
}

X11ScrollingWindow::~X11ScrollingWindow()
{
    if (m_pointerBefore)
        m_input.input().movePointerTo(*m_pointerBefore);
}

QRect X11ScrollingWindow::clientRect()
{
    return X11WindowClientRect(m_display, m_window);
}

QRect X11ScrollingWindow::windowRect()
{
    return X11WindowOuterRect(m_display, m_window);
}

QStringList X11ScrollingWindow::windowClass()
{
    return X11WindowClass(m_display, m_window);
}

void X11ScrollingWindow::takeOver(const QRect &area)
{
    if (!m_pointerBefore)
        m_pointerBefore = X11PointerPosition(m_display);
    m_area = area;
    m_input.input().movePointerTo(WheelPoint(area, ScrollStep::Down));
    m_input.activate();
}

ScrollingWindow::Sent X11ScrollingWindow::send(const QList<ScrollInput> &inputs)
{
    // The pointer rests on the right edge and goes back there after sideways notches: a window may
    // show where the pointer hovers, and frames are only alike with the pointer in the same place.
    bool away = false;
    for (const ScrollInput &input : inputs) {
        X11WindowInput::Result result;
        if (input.kind == ScrollInput::Kind::Key) {
            const unsigned long keysym = X11KeysymOfVirtualKey(input.key);
            if (!keysym)
                continue;
            result = m_input.tapKey(keysym);
        } else {
            if (!m_area) {
                m_pointerBefore = X11PointerPosition(m_display);
                m_area = clientRect();
            }
            const QPoint at = WheelPoint(*m_area, input.wheel);
            away = at != WheelPoint(*m_area, ScrollStep::Down);
            result = m_input.turnWheel(wheelButton(input.wheel), at);
        }
        if (result != X11WindowInput::Result::Sent)
            return Sent::Refused;
    }
    if (away)
        m_input.input().movePointerTo(WheelPoint(*m_area, ScrollStep::Down));
    return Sent::Sent;
}

QImage X11ScrollingWindow::grab(const QRect &area)
{
    return m_grabber.grab(area);
}

void X11ScrollingWindow::pause(int milliseconds)
{
    m_display.sync();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void X11ScrollingWindow::redraw()
{
    X11RedrawWindow(m_display, m_window);
}
