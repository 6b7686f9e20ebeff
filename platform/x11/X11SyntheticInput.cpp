#include "platform/x11/X11SyntheticInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

bool keyIsDown(const char keys[32], unsigned int keycode)
{
    return keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8)));
}

} // namespace

X11SyntheticInput::X11SyntheticInput(X11Display display)
    : m_display(std::move(display))
{
    int event = 0, error = 0, major = 0, minor = 0;
    m_available = m_display.isValid() && XTestQueryExtension(m_display, &event, &error, &major, &minor);
}

X11SyntheticInput::~X11SyntheticInput()
{
    if (m_held.isEmpty())
        return;
    for (unsigned char keycode : std::as_const(m_held))
        XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    XSync(m_display, False);
}

bool X11SyntheticInput::keyDown(unsigned long keysym)
{
    if (!m_available)
        return false;
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode == 0)
        return false;
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    if (!m_held.contains(keycode))
        m_held.append(keycode);
    XFlush(m_display);
    return true;
}

void X11SyntheticInput::keyUp(unsigned long keysym)
{
    const KeyCode keycode = m_available ? XKeysymToKeycode(m_display, keysym) : 0;
    if (keycode == 0 || !m_held.removeOne(keycode))
        return;
    XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    XFlush(m_display);
}

bool X11SyntheticInput::tapKey(unsigned long keysym)
{
    if (!keyDown(keysym))
        return false;
    keyUp(keysym);
    return true;
}

void X11SyntheticInput::click(unsigned int button)
{
    if (!m_available)
        return;
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XFlush(m_display);
}

void X11SyntheticInput::movePointerTo(const QPoint &rootPosition)
{
    if (!m_available)
        return;
    XTestFakeMotionEvent(m_display, m_display.defaultScreen(), rootPosition.x(), rootPosition.y(), CurrentTime);
    XFlush(m_display);
}

bool X11SyntheticInput::modifierHeld() const
{
    if (!m_display.isValid())
        return false;
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    XModifierKeymap *modifiers = XGetModifierMapping(m_display);
    if (!modifiers)
        return false;
    bool held = false;
    for (int i = 0; i < 8 * modifiers->max_keypermod && !held; ++i)
        held = modifiers->modifiermap[i] != 0 && keyIsDown(keys, modifiers->modifiermap[i]);
    XFreeModifiermap(modifiers);
    return held;
}

bool X11SyntheticInput::isKeyDown(unsigned long keysym) const
{
    if (!m_display.isValid())
        return false;
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    return keycode != 0 && keyIsDown(keys, keycode);
}

unsigned long X11KeysymOfVirtualKey(unsigned int virtualKey)
{
    switch (virtualKey) {
    case 33:
        return XK_Prior;
    case 34:
        return XK_Next;
    case 35:
        return XK_End;
    case 36:
        return XK_Home;
    case 37:
        return XK_Left;
    case 38:
        return XK_Up;
    case 39:
        return XK_Right;
    case 40:
        return XK_Down;
    case 45:
        return XK_Insert;
    case 46:
        return XK_Delete;
    }
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= 112 && virtualKey <= 135)
        return XK_F1 + (virtualKey - 112);
    return 0;
}
