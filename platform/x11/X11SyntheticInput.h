#pragma once

#include "platform/x11/X11Display.h"

#include <QList>
#include <QPoint>

// Keys, mouse buttons and pointer moves sent through XTest, as if by the user's hand: they go where the
// user's would, keys to the window with the focus, buttons to the window under the pointer. Every key it
// presses it also releases, by keyUp or at the latest when it goes, so a capture that ends in any way
// never leaves a key held down in the server (where it would repeat, for every program).
class X11SyntheticInput
{
public:
    explicit X11SyntheticInput(X11Display display);
    ~X11SyntheticInput();
    X11SyntheticInput(const X11SyntheticInput &) = delete;
    X11SyntheticInput &operator=(const X11SyntheticInput &) = delete;

    // Whether the server takes synthetic input at all (the XTEST extension).
    bool isAvailable() const { return m_available; }

    // Presses the key that gives `keysym`; false when the keyboard has none (nothing is sent).
    bool keyDown(unsigned long keysym);
    // Releases it, if this object pressed it.
    void keyUp(unsigned long keysym);
    // Presses and releases it.
    bool tapKey(unsigned long keysym);
    // Presses and releases mouse button `button`: 4 and 5 turn the wheel one notch up and down, 6 and 7
    // one notch left and right.
    void click(unsigned int button);
    void movePointerTo(const QPoint &rootPosition);

    // Whether any modifier key (Shift, Control, Alt, the logo key, ...) is down now, by whoever's hand.
    bool modifierHeld() const;
    // Whether the key of `keysym` is down now.
    bool isKeyDown(unsigned long keysym) const;

private:
    X11Display m_display;
    bool m_available = false;
    QList<unsigned char> m_held;
};

// The key that a virtual-key code names: the navigation keys, A to Z, 0 to 9 and F1 to F24. 0 for any
// other code.
unsigned long X11KeysymOfVirtualKey(unsigned int virtualKey);
