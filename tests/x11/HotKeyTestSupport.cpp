#include "HotKeyTestSupport.h"

#include "platform/x11/X11ErrorTrap.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

OtherXClient::OtherXClient()
    : m_display(X11Display::open())
{
}

bool OtherXClient::grab(unsigned long keysym, unsigned int modifiers)
{
    X11ErrorTrap trap(m_display);
    XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, m_display.rootWindow(), False, GrabModeAsync,
             GrabModeAsync);
    return !trap.failed();
}

void OtherXClient::ungrab(unsigned long keysym, unsigned int modifiers)
{
    XUngrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, m_display.rootWindow());
    m_display.sync();
}

void OtherXClient::lockModifiers(unsigned int mask, bool locked)
{
    XkbLockModifiers(m_display, XkbUseCoreKbd, mask, locked ? mask : 0);
    m_display.sync();
}

unsigned int OtherXClient::lockedModifiers()
{
    XkbStateRec state;
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return state.locked_mods;
}

unsigned int OtherXClient::numLockMask()
{
    return XkbKeysymToModifiers(m_display, XK_Num_Lock);
}

HotKeyProbe::HotKeyProbe()
    : m_markerTaken(m_marker.registerKey(0, QKeyCombination(Qt::ControlModifier, Qt::Key_F7)))
{
}

QList<int> HotKeyProbe::press(QSignalSpy &spy, unsigned long keysym, unsigned long modifierKeysym)
{
    spy.clear();
    QSignalSpy marker(&m_marker, &X11HotKeys::activated);
    m_hand.tapKey(keysym, modifierKeysym);
    m_hand.tapKey(XK_F7, XK_Control_L);
    EXPECT_TRUE(WaitFor([&] { return !marker.isEmpty(); })) << "the marker key did not come";
    QList<int> ids;
    for (const QList<QVariant> &arguments : std::as_const(spy))
        ids.append(arguments.at(0).toInt());
    return ids;
}
