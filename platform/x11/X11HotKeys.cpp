#include "platform/x11/X11HotKeys.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QCoreApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

struct KeyAndSym {
    Qt::Key key;
    unsigned long keysym;
};

constexpr std::array NamedKeySyms = {
    KeyAndSym{Qt::Key_Backspace, XK_BackSpace}, KeyAndSym{Qt::Key_Tab, XK_Tab},
    KeyAndSym{Qt::Key_Return, XK_Return},       KeyAndSym{Qt::Key_Escape, XK_Escape},
    KeyAndSym{Qt::Key_Space, XK_space},         KeyAndSym{Qt::Key_PageUp, XK_Prior},
    KeyAndSym{Qt::Key_PageDown, XK_Next},       KeyAndSym{Qt::Key_End, XK_End},
    KeyAndSym{Qt::Key_Home, XK_Home},           KeyAndSym{Qt::Key_Left, XK_Left},
    KeyAndSym{Qt::Key_Up, XK_Up},               KeyAndSym{Qt::Key_Right, XK_Right},
    KeyAndSym{Qt::Key_Down, XK_Down},           KeyAndSym{Qt::Key_Insert, XK_Insert},
    KeyAndSym{Qt::Key_Delete, XK_Delete},
};

unsigned long keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return XK_F1 + (key - Qt::Key_F1);
    // Letters by their lower-case symbol: that is the one the key gives without Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    for (const KeyAndSym &named : NamedKeySyms) {
        if (named.key == key)
            return named.keysym;
    }
    return NoSymbol;
}

// The modifier masks a grab must leave out or take as they are: Shift, Lock, Control and Mod1 to Mod5.
constexpr unsigned int ModifierBits = 0xFF;

// The mask of the modifier that holds a key with `keysym`; 0 when none does.
unsigned int maskOfKeysym(Display *display, const XModifierKeymap *map, unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (!code)
        return 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == code)
                return 1u << modifier;
        }
    }
    return 0;
}

} // namespace

X11KeyStroke ToX11KeyStroke(QKeyCombination combination, unsigned int altMask)
{
    X11KeyStroke stroke;
    stroke.keysym = keysymOf(combination.key());
    if (!stroke.isValid())
        return stroke;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ShiftModifier)
        stroke.modifiers |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        stroke.modifiers |= ControlMask;
    if (modifiers & Qt::AltModifier)
        stroke.modifiers |= altMask;
    return stroke;
}

X11HotKeys::X11HotKeys(QObject *parent)
    : QObject(parent)
    , m_display(X11Display::application())
{
    if (!m_display.isValid())
        return;
    m_root = m_display.rootWindow();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys()
{
    if (!m_display.isValid())
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    unregisterAll();
}

void X11HotKeys::readModifierMasks()
{
    // The server may have been given another keyboard map since the last time.
    std::unique_ptr<XModifierKeymap, int (*)(XModifierKeymap *)> map(XGetModifierMapping(m_display),
                                                                     XFreeModifiermap);
    if (!map)
        return;
    const unsigned int alt = maskOfKeysym(m_display, map.get(), XK_Alt_L);
    m_altMask = alt ? alt : Mod1Mask;
    m_numLockMask = maskOfKeysym(m_display, map.get(), XK_Num_Lock);
}

bool X11HotKeys::registerKey(int id, QKeyCombination combination)
{
    unregisterKey(id);
    if (!m_display.isValid())
        return false;
    readModifierMasks();
    HotKey key;
    key.id = id;
    key.stroke = ToX11KeyStroke(combination, m_altMask);
    if (!key.stroke.isValid())
        return false;
    key.keycode = XKeysymToKeycode(m_display, key.stroke.keysym);
    if (!key.keycode)
        return false;
    // One combination, one hot key: the first to ask keeps it.
    for (const HotKey &other : std::as_const(m_keys)) {
        if (other.keycode == key.keycode && other.stroke.modifiers == key.stroke.modifiers)
            return false;
    }
    if (m_suspended) {
        m_keys.append(key);
        return true;
    }
    const bool taken = take(key);
    m_keys.append(key);
    return taken;
}

void X11HotKeys::unregisterKey(int id)
{
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].id == id) {
            giveBack(m_keys[i]);
            m_keys.removeAt(i);
            return;
        }
    }
}

void X11HotKeys::unregisterAll()
{
    for (HotKey &key : m_keys)
        giveBack(key);
    m_keys.clear();
}

bool X11HotKeys::isRegistered(int id) const
{
    const HotKey *key = find(id);
    return key && key->taken;
}

void X11HotKeys::suspend()
{
    if (m_suspended)
        return;
    m_suspended = true;
    for (HotKey &key : m_keys)
        giveBack(key);
}

QList<int> X11HotKeys::resume()
{
    QList<int> failed;
    if (!m_suspended)
        return failed;
    m_suspended = false;
    if (m_display.isValid())
        readModifierMasks();
    for (HotKey &key : m_keys) {
        if (!take(key))
            failed.append(key.id);
    }
    return failed;
}

bool X11HotKeys::take(HotKey &key)
{
    if (!m_display.isValid() || !key.keycode)
        return false;
    // With and without the lock modifiers, or the key would not come while NumLock or CapsLock is on.
    key.numLockMask = m_numLockMask;
    const unsigned int locks[] = {0, LockMask, key.numLockMask, LockMask | key.numLockMask};
    X11ErrorTrap trap(m_display);
    for (unsigned int lock : locks)
        XGrabKey(m_display, int(key.keycode), key.stroke.modifiers | lock, m_root, False, GrabModeAsync, GrabModeAsync);
    key.taken = !trap.failed();
    if (!key.taken) {
        // Another program holds at least one of them: give back those that were taken.
        for (unsigned int lock : locks)
            XUngrabKey(m_display, int(key.keycode), key.stroke.modifiers | lock, m_root);
    }
    return key.taken;
}

void X11HotKeys::giveBack(HotKey &key)
{
    if (!key.taken || !m_display.isValid())
        return;
    const unsigned int locks[] = {0, LockMask, key.numLockMask, LockMask | key.numLockMask};
    X11ErrorTrap trap(m_display);
    for (unsigned int lock : locks)
        XUngrabKey(m_display, int(key.keycode), key.stroke.modifiers | lock, m_root);
    key.taken = false;
}

X11HotKeys::HotKey *X11HotKeys::find(int id)
{
    for (HotKey &key : m_keys) {
        if (key.id == id)
            return &key;
    }
    return nullptr;
}

const X11HotKeys::HotKey *X11HotKeys::find(int id) const
{
    return const_cast<X11HotKeys *>(this)->find(id);
}

namespace {

int droppingPresses = 0;

} // namespace

void X11HotKeys::dropPresses(bool on)
{
    droppingPresses = std::max(0, droppingPresses + (on ? 1 : -1));
}

bool X11HotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    if (press->event != m_root)
        return false;
    const unsigned int modifiers = press->state & ModifierBits & ~(LockMask | m_numLockMask);
    for (const HotKey &key : std::as_const(m_keys)) {
        if (key.taken && key.keycode == press->detail && key.stroke.modifiers == modifiers) {
            if (droppingPresses > 0)
                return true;
            // The handler may open windows and run their event loops: not inside Qt's event handling.
            QMetaObject::invokeMethod(this, [this, id = key.id] { emit activated(id); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}
