#pragma once

#include "X11TestSupport.h"

#include "platform/x11/X11HotKeys.h"

#include <QList>
#include <QSignalSpy>

// Another program on the same server, with keys and lock modifiers of its own.
class OtherXClient
{
public:
    OtherXClient();

    // True when the server let it take the key on the root window.
    bool grab(unsigned long keysym, unsigned int modifiers);
    void ungrab(unsigned long keysym, unsigned int modifiers);

    // Locks or unlocks modifiers (NumLock, CapsLock) as pressing their keys would.
    void lockModifiers(unsigned int mask, bool locked);
    unsigned int lockedModifiers();
    unsigned int numLockMask();

private:
    X11Display m_display;
};

// Presses keys through XTest, as a user's hand, and tells which hot keys came of those a spy watches, in
// order. A marker key (Ctrl+F7), taken by a hot-key object of its own and pressed after them, comes after
// whatever they bring: once it is there, nothing more is on its way.
class HotKeyProbe
{
public:
    HotKeyProbe();
    bool isReady() const { return m_markerTaken; }

    QList<int> press(QSignalSpy &spy, unsigned long keysym, unsigned long modifierKeysym = 0);

private:
    XTestHand m_hand;
    X11HotKeys m_marker;
    bool m_markerTaken;
};
