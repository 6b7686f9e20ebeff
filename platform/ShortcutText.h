#pragma once

#include <QKeyCombination>
#include <QString>

// Key combinations as the settings file keeps them: the key's name, optionally preceded by "Shift+",
// "Ctrl+" and "Alt+" in this order ("F2", "Ctrl+F2", "Shift+Ctrl+A"). Key names: F1 to F24, A to Z, 0 to
// 9, BkSp, Tab, Enter, Esc, Space, PgUp, PgDn, End, Home, Left, Up, Right, Down, Ins, Del.
//
// "No combination" is the default QKeyCombination (Qt::Key_unknown): what an empty or unreadable text
// gives, and what gives an empty text.

// Reads prefixes in any order and any letter case; anything else than one known key after them (a bare
// "Ctrl+", an unknown name) is no combination.
QKeyCombination TextToShortCut(const QString &text);
// The settings' text; empty for no combination or a key without a name here.
QString ShortCutToText(QKeyCombination shortCut);

// True for every key that has a name here.
bool HasShortCutName(Qt::Key key);
inline bool IsNoShortCut(QKeyCombination shortCut)
{
    return shortCut.key() == Qt::Key_unknown || shortCut.key() == Qt::Key(0);
}

// The combination as the desktop shows shortcuts ("Ctrl+F2"); empty for no combination.
QString ShortCutDisplayText(QKeyCombination shortCut);
