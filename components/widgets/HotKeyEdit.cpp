#include "components/widgets/HotKeyEdit.h"

#include "platform/ShortcutText.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

constexpr Qt::KeyboardModifiers HotKeyModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

Qt::KeyboardModifiers modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

QString pendingText(Qt::KeyboardModifiers modifiers)
{
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(0))).toString(QKeySequence::NativeText);
}

bool takenAlone(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return true;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

} // namespace

HotKeyEdit::HotKeyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // What the desktop's own hot-key control shows when it holds no key.
    setPlaceholderText(QStringLiteral("无"));
}

void HotKeyEdit::setShortCut(QKeyCombination shortCut)
{
    if (!IsNoShortCut(shortCut))
        shortCut = QKeyCombination(shortCut.keyboardModifiers() & HotKeyModifiers, shortCut.key());
    const bool changed = shortCut != m_shortCut;
    m_shortCut = shortCut;
    showShortCut();
    if (changed)
        emit shortCutChanged(m_shortCut);
}

bool HotKeyEdit::accepts(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!HasShortCutName(key))
        return false;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return true;
    return takenAlone(key);
}

bool HotKeyEdit::event(QEvent *event)
{
    // Every key belongs to the editor while it has the focus, also those the window uses as shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool toDialog = (key->modifiers() & HotKeyModifiers) == Qt::NoModifier
            && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (!toDialog) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void HotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & HotKeyModifiers;
    if (isModifierKey(key)) {
        // Whether a press of a modifier reports that modifier as held already depends on the platform.
        const Qt::KeyboardModifiers held = modifiers | modifierOfKey(key);
        if (held != Qt::NoModifier)
            setText(pendingText(held));
        return;
    }
    if (modifiers == Qt::NoModifier) {
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            setShortCut(QKeyCombination());
            return;
        }
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            showShortCut();
            event->ignore();
            return;
        }
    }
    // The keypad's digits and arrows are the same keys here.
    if (accepts(Qt::Key(key), modifiers))
        setShortCut(QKeyCombination(modifiers, Qt::Key(key)));
    else
        showShortCut();
}

void HotKeyEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (!isModifierKey(event->key()))
        return;
    // Modifiers let go without a key: the editor shows its combination again. A release may still report
    // the modifier of its own key as held.
    const Qt::KeyboardModifiers held = event->modifiers() & HotKeyModifiers & ~modifierOfKey(event->key());
    if (held == Qt::NoModifier)
        showShortCut();
    else
        setText(pendingText(held));
}

void HotKeyEdit::focusOutEvent(QFocusEvent *event)
{
    showShortCut();
    QLineEdit::focusOutEvent(event);
}

void HotKeyEdit::showShortCut()
{
    setText(ShortCutDisplayText(m_shortCut));
}
