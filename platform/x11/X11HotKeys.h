#pragma once

#include "platform/x11/X11Display.h"

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QList>
#include <QObject>

// A key as the X server names it: its key symbol and the modifier masks that must be down with it.
struct X11KeyStroke {
    unsigned long keysym = 0; // 0 (NoSymbol): no key
    unsigned int modifiers = 0;

    bool isValid() const { return keysym != 0; }
    bool operator==(const X11KeyStroke &) const = default;
};

// The stroke of a combination: Shift and Ctrl become ShiftMask and ControlMask, Alt becomes `altMask`
// (the modifier the server gives the Alt key, Mod1 on nearly every server). A key without a name in the
// settings' form gives no stroke.
X11KeyStroke ToX11KeyStroke(QKeyCombination combination, unsigned int altMask = 1u << 3);

// Global hot keys: key combinations taken on the X root window, so that they reach the program whichever
// program has the keyboard. Each is taken with and without NumLock and CapsLock. A combination that another
// program holds already, or that another key of this object holds, is refused, as the desktop refuses a
// hot key that is taken. Presses arrive through Qt's own X connection and are told by `activated`, from the
// event loop, never inside Qt's event handling.
//
// Without an X11 session (Wayland, the offscreen platform) nothing can be taken: every key reports "not
// registered", and everything else works as usual. Everything taken is given back when the object goes.
class X11HotKeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11HotKeys(QObject *parent = nullptr);
    ~X11HotKeys() override;

    // Whether the program runs on an X server, where keys can be taken at all.
    bool isAvailable() const { return m_display.isValid(); }

    // Takes `combination` as hot key `id`, giving back what `id` held before. False when it is not taken:
    // no X server, no combination or no such key, held by another key of this object or by another
    // program. While suspended, a key that could be taken is only kept (true) and taken on resume().
    bool registerKey(int id, QKeyCombination combination);
    void unregisterKey(int id);
    void unregisterAll();
    bool isRegistered(int id) const;

    // Gives every key back for a while (so that they can be typed in a window of the program) and takes
    // them again on resume(), which names those that another program took meanwhile. Those stay kept
    // but not registered.
    void suspend();
    QList<int> resume();
    bool isSuspended() const { return m_suspended; }

    // While the program takes no input (a batch runs), presses of every object's keys are dropped: they
    // do nothing, then or later. Calls nest: each true is ended by a false.
    static void dropPresses(bool on);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void activated(int id);

private:
    struct HotKey {
        int id = 0;
        X11KeyStroke stroke;
        unsigned int keycode = 0;
        unsigned int numLockMask = 0; // as it was when the key was taken
        bool taken = false;
    };

    void readModifierMasks();
    bool take(HotKey &key);
    void giveBack(HotKey &key);
    HotKey *find(int id);
    const HotKey *find(int id) const;

    X11Display m_display;
    unsigned long m_root = 0;
    unsigned int m_altMask = 1u << 3;
    unsigned int m_numLockMask = 0;
    QList<HotKey> m_keys;
    bool m_suspended = false;
};
