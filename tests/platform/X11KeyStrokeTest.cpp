// From the settings' text of a hot key to the key symbol and modifier masks the X server takes.

#include "platform/ShortcutText.h"
#include "platform/x11/X11HotKeys.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

TEST(X11KeyStroke, StoredTextsGiveTheServersKeysAndMasks)
{
    const struct {
        const char *text;
        X11KeyStroke stroke;
    } cases[] = {
        {"F2", {XK_F2, 0}},
        {"Ctrl+F2", {XK_F2, ControlMask}},
        {"Shift+Ctrl+Alt+F24", {XK_F24, ShiftMask | ControlMask | Mod1Mask}},
        {"Alt+A", {XK_a, Mod1Mask}},
        {"Shift+Alt+Z", {XK_z, ShiftMask | Mod1Mask}},
        {"Ctrl+7", {XK_7, ControlMask}},
        {"PgDn", {XK_Next, 0}},
        {"Shift+PgUp", {XK_Prior, ShiftMask}},
        {"Ins", {XK_Insert, 0}},
        {"Ctrl+Del", {XK_Delete, ControlMask}},
        {"Ctrl+Enter", {XK_Return, ControlMask}},
        {"Alt+Space", {XK_space, Mod1Mask}},
        {"Ctrl+BkSp", {XK_BackSpace, ControlMask}},
        {"Alt+Esc", {XK_Escape, Mod1Mask}},
        {"Ctrl+Tab", {XK_Tab, ControlMask}},
        {"Home", {XK_Home, 0}},
        {"Down", {XK_Down, 0}},
        {"", {}},
        {"Foo", {}},
        {"Ctrl+", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToX11KeyStroke(TextToShortCut(QString::fromUtf8(c.text))), c.stroke) << c.text;
    // Keys without a name in the settings' form give no stroke; the server says which modifier Alt is.
    EXPECT_FALSE(ToX11KeyStroke(QKeyCombination(Qt::ControlModifier, Qt::Key_Exclam)).isValid());
    EXPECT_EQ(ToX11KeyStroke(QKeyCombination(Qt::AltModifier, Qt::Key_F5), Mod4Mask), (X11KeyStroke{XK_F5, Mod4Mask}));
}
