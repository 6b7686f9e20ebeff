#pragma once

#include "platform/x11/X11SyntheticInput.h"

#include <QPoint>

#include <functional>

// Keys and wheel notches meant for one window of another program, sent through XTest as if by the user.
// Such input goes where the user's would: keys to the window with the focus, the wheel to the window under
// the pointer. So each key and notch goes only while the target is still the active window (the user may
// have gone to another one, or a notification taken the focus), and only once no modifier key is held (a
// Control still held from a hot key turns Page Down into "next tab"). Every key pressed is released.
class X11WindowInput
{
public:
    // Lets this program and the target work on for the given time; the waits go through it.
    using Pause = std::function<void(int milliseconds)>;

    enum class Result {
        Sent,
        // The target is not the active window: nothing was sent.
        NotActive,
        // A modifier key stayed held for the whole wait: nothing was sent.
        ModifierHeld,
    };

    // How long a key waits for the user's modifier keys to come up.
    static constexpr int ModifierWaitMilliseconds = 10'000;
    static constexpr int PollMilliseconds = 20;

    X11WindowInput(X11Display display, unsigned long window, Pause pause);

    // Brings the target to the front with the keyboard focus: through the window manager when one runs,
    // directly otherwise. True once it is the active window, within about a second.
    bool activate();
    bool isActive() const;

    // Presses and releases the key of `keysym`.
    Result tapKey(unsigned long keysym);
    // Turns the wheel one notch with mouse button `button` (4 up, 5 down, 6 left, 7 right), with the
    // pointer put on `rootPosition` first if it is elsewhere.
    Result turnWheel(unsigned int button, const QPoint &rootPosition);

    X11SyntheticInput &input() { return m_input; }

private:
    Result ready();

    X11Display m_display;
    unsigned long m_window;
    Pause m_pause;
    X11SyntheticInput m_input;
};

// Asks for the top-level window that holds `window` to come to the front with the keyboard focus: through
// the window manager when one runs, directly otherwise. Does not wait for it.
void X11ActivateWindow(Display *display, unsigned long window);
// Whether the top-level window that holds `window` is the one that has the user's attention.
bool X11IsActiveWindow(Display *display, unsigned long window);
// Makes `window` and every window inside it paint all of itself again, as after being uncovered.
void X11RedrawWindow(Display *display, unsigned long window);
