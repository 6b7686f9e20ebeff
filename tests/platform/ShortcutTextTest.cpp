// Hot-key combinations as the settings file keeps them, and as the desktop shows them.

#include "QtPrinters.h"

#include "platform/ShortcutText.h"

#include <QList>

#include <gtest/gtest.h>

TEST(ShortcutText, TextsReadAsCombinationsAndAreWrittenInTheSettingsForm)
{
    const QKeyCombination none;
    const struct {
        const char *text;
        QKeyCombination shortCut;
        const char *written; // the text written back
    } cases[] = {
        {"F2", QKeyCombination(Qt::Key_F2), "F2"},
        {"Ctrl+F2", QKeyCombination(Qt::ControlModifier, Qt::Key_F2), "Ctrl+F2"},
        {"ctrl+f2", QKeyCombination(Qt::ControlModifier, Qt::Key_F2), "Ctrl+F2"},
        {"Ctrl+Shift+A", QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_A), "Shift+Ctrl+A"},
        {"Alt+Ctrl+Shift+Del", QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_Delete),
         "Shift+Ctrl+Alt+Del"},
        {"Alt+1", QKeyCombination(Qt::AltModifier, Qt::Key_1), "Alt+1"},
        {"Ctrl+z", QKeyCombination(Qt::ControlModifier, Qt::Key_Z), "Ctrl+Z"},
        {"F24", QKeyCombination(Qt::Key_F24), "F24"},
        {"Shift+PgDn", QKeyCombination(Qt::ShiftModifier, Qt::Key_PageDown), "Shift+PgDn"},
        {"BkSp", QKeyCombination(Qt::Key_Backspace), "BkSp"},
        {"Ctrl+Enter", QKeyCombination(Qt::ControlModifier, Qt::Key_Return), "Ctrl+Enter"},
        {"Alt+Space", QKeyCombination(Qt::AltModifier, Qt::Key_Space), "Alt+Space"},
        {"Ins", QKeyCombination(Qt::Key_Insert), "Ins"},
        // No combination.
        {"", none, ""},
        {"Ctrl+", none, ""},
        {"Foo", none, ""},
        {"F25", none, ""},
        {"F0", none, ""},
        {"F02", none, ""},
        {"Ctrl F2", none, ""},
        {" F2", none, ""},
        {"Win+F2", none, ""},
        {"Alt+Num 1", none, ""},
    };
    for (const auto &c : cases) {
        const QKeyCombination read = TextToShortCut(QString::fromUtf8(c.text));
        EXPECT_EQ(read, c.shortCut) << c.text;
        EXPECT_EQ(ShortCutToText(read), QString::fromUtf8(c.written)) << c.text;
        EXPECT_EQ(IsNoShortCut(read), *c.written == 0) << c.text;
    }
}

TEST(ShortcutText, EveryNamedKeyComesBackFromItsText)
{
    QList<Qt::Key> keys = {Qt::Key_Backspace, Qt::Key_Tab,  Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space,
                           Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,   Qt::Key_Left,
                           Qt::Key_Up,        Qt::Key_Right, Qt::Key_Down,  Qt::Key_Insert, Qt::Key_Delete};
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        keys.append(Qt::Key(k));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        keys.append(Qt::Key(k));
    for (int k = Qt::Key_F1; k <= Qt::Key_F24; ++k)
        keys.append(Qt::Key(k));
    for (Qt::Key key : keys) {
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier),
                                                Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier}) {
            const QKeyCombination shortCut(modifiers, key);
            EXPECT_EQ(TextToShortCut(ShortCutToText(shortCut)), shortCut) << ShortCutToText(shortCut).toStdString();
        }
    }
    // Keys without a name here have no text.
    EXPECT_EQ(ShortCutToText(QKeyCombination(Qt::ControlModifier, Qt::Key_Exclam)), QString());
    EXPECT_EQ(ShortCutToText(QKeyCombination(Qt::Key_F25)), QString());
}

TEST(ShortcutText, CombinationsShowAsTheDesktopShowsShortcuts)
{
    EXPECT_EQ(ShortCutDisplayText(QKeyCombination(Qt::ControlModifier, Qt::Key_F2)), QStringLiteral("Ctrl+F2"));
    EXPECT_EQ(ShortCutDisplayText(QKeyCombination(Qt::Key_F5)), QStringLiteral("F5"));
    EXPECT_EQ(ShortCutDisplayText(QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_X)),
              QStringLiteral("Alt+Shift+X"));
    EXPECT_EQ(ShortCutDisplayText(QKeyCombination()), QString());
}
