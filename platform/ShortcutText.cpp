#include "platform/ShortcutText.h"

#include <QKeySequence>

#include <array>

namespace {

struct NamedKey {
    Qt::Key key;
    const char *name;
};

// Keys whose names are not simply their letter, digit or F-number.
constexpr std::array NamedKeys = {
    NamedKey{Qt::Key_Backspace, "BkSp"}, NamedKey{Qt::Key_Tab, "Tab"},       NamedKey{Qt::Key_Return, "Enter"},
    NamedKey{Qt::Key_Escape, "Esc"},     NamedKey{Qt::Key_Space, "Space"},   NamedKey{Qt::Key_PageUp, "PgUp"},
    NamedKey{Qt::Key_PageDown, "PgDn"},  NamedKey{Qt::Key_End, "End"},       NamedKey{Qt::Key_Home, "Home"},
    NamedKey{Qt::Key_Left, "Left"},      NamedKey{Qt::Key_Up, "Up"},         NamedKey{Qt::Key_Right, "Right"},
    NamedKey{Qt::Key_Down, "Down"},      NamedKey{Qt::Key_Insert, "Ins"},    NamedKey{Qt::Key_Delete, "Del"},
};

struct Prefix {
    Qt::KeyboardModifier modifier;
    QLatin1String text;
};

// In the order they are written.
constexpr std::array Prefixes = {
    Prefix{Qt::ShiftModifier, QLatin1String("Shift+")},
    Prefix{Qt::ControlModifier, QLatin1String("Ctrl+")},
    Prefix{Qt::AltModifier, QLatin1String("Alt+")},
};

constexpr Qt::KeyboardModifiers ShortCutModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

QString keyName(Qt::Key key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    for (const NamedKey &named : NamedKeys) {
        if (named.key == key)
            return QLatin1String(named.name);
    }
    return QString();
}

Qt::Key keyOfName(QStringView name)
{
    if (name.size() == 1) {
        const QChar c = name.at(0).toUpper();
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return Qt::Key(c.unicode());
    }
    if (name.size() >= 2 && name.size() <= 3 && name.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        // "F02" is no key name.
        if (ok && number >= 1 && number <= 24 && name.at(1) != QLatin1Char('0'))
            return Qt::Key(Qt::Key_F1 + number - 1);
    }
    for (const NamedKey &named : NamedKeys) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.key;
    }
    return Qt::Key_unknown;
}

} // namespace

QKeyCombination TextToShortCut(const QString &text)
{
    QStringView rest(text);
    Qt::KeyboardModifiers modifiers;
    for (bool found = true; found;) {
        found = false;
        for (const Prefix &prefix : Prefixes) {
            if (rest.startsWith(prefix.text, Qt::CaseInsensitive)) {
                modifiers |= prefix.modifier;
                rest = rest.mid(prefix.text.size());
                found = true;
            }
        }
    }
    const Qt::Key key = keyOfName(rest);
    if (key == Qt::Key_unknown)
        return QKeyCombination();
    return QKeyCombination(modifiers, key);
}

QString ShortCutToText(QKeyCombination shortCut)
{
    const QString name = keyName(shortCut.key());
    if (name.isEmpty())
        return QString();
    QString text;
    for (const Prefix &prefix : Prefixes) {
        if (shortCut.keyboardModifiers().testFlag(prefix.modifier))
            text += prefix.text;
    }
    return text + name;
}

bool HasShortCutName(Qt::Key key)
{
    return !keyName(key).isEmpty();
}

QString ShortCutDisplayText(QKeyCombination shortCut)
{
    if (IsNoShortCut(shortCut))
        return QString();
    const QKeyCombination shown(shortCut.keyboardModifiers() & ShortCutModifiers, shortCut.key());
    return QKeySequence(shown).toString(QKeySequence::NativeText);
}
