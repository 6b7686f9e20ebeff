// The five capture hot keys on a real X server: taken from the settings, resting while the hot-key dialog
// is open, and taken again from what the dialog leaves.

#include "HotKeyTestSupport.h"
#include "ModalDialogs.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"

#include "app/CaptureHotKeys.h"
#include "app/uCustomHotKey.h"
#include "components/widgets/HotKeyEdit.h"
#include "store/uIniOptions.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

class CaptureHotKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = *IniOptions;
        IniOptions->setConstCapture_TiMu(QStringLiteral("F2"));
        IniOptions->setConstCapture_Annex(QStringLiteral("F3"));
        IniOptions->setConstCapture_CTiMu(QStringLiteral("Ctrl+F2"));
        IniOptions->setConstCapture_CAnnex(QStringLiteral("Ctrl+F3"));
        IniOptions->setConstCapture_Restore(QStringLiteral("F4"));
        IniOptions->setConstCapture_Replace_CurImg(QStringLiteral("F5"));
        ASSERT_TRUE(hotKeys.isAvailable());
        ASSERT_TRUE(probe.isReady());
    }
    void TearDown() override { *IniOptions = m_saved; }

    QList<int> press(unsigned long keysym, unsigned long modifierKeysym = 0)
    {
        return probe.press(spy, keysym, modifierKeysym);
    }

    CaptureHotKeys hotKeys;
    QSignalSpy spy{&hotKeys, &CaptureHotKeys::hotKeyPressed};
    HotKeyProbe probe;
    OtherXClient other;
    ScriptedPrompts prompts;

private:
    TIniOptions m_saved;
};

} // namespace

TEST_F(CaptureHotKeysTest, TheFiveKeysOfTheSettingsArriveByTheirIds)
{
    EXPECT_TRUE(hotKeys.RegisterMyHotKeys().isEmpty());
    const struct {
        unsigned long keysym;
        unsigned long modifier;
        QList<int> ids;
    } cases[] = {
        {XK_F2, 0, {CaptureHotKeys::C_TiMu_ID}},
        {XK_F3, 0, {CaptureHotKeys::C_Annex_ID}},
        {XK_F2, XK_Control_L, {CaptureHotKeys::Ctrl_TiMu_ID}},
        {XK_F4, 0, {CaptureHotKeys::Restore_Window}},
        {XK_F5, 0, {CaptureHotKeys::Replace_CurImg}},
        // Capture_CAnnex has no hot key.
        {XK_F3, XK_Control_L, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(press(c.keysym, c.modifier), c.ids) << c.keysym;

    hotKeys.UnregisterMyHotKeys();
    EXPECT_TRUE(press(XK_F2).isEmpty());
    EXPECT_TRUE(other.grab(XK_F2, 0));
}

TEST_F(CaptureHotKeysTest, WhileTheDialogIsOpenTheKeysAreFreeAndCancelTakesTheOldOnesAgain)
{
    ASSERT_TRUE(hotKeys.RegisterMyHotKeys().isEmpty());
    bool freeWhileOpen = false;
    QString typed;
    const bool accepted = WhileModal<TfrmCustomHotKey>(
        [&](TfrmCustomHotKey *dialog) {
            // The keys can be typed into the dialog.
            WaitFor([&] { return dialog->isActiveWindow(); });
            dialog->hotKeyDaAn->setFocus();
            press(XK_F2, XK_Control_L);
            typed = dialog->hotKeyDaAn->text();
            freeWhileOpen = other.grab(XK_F2, 0) && press(XK_F2).isEmpty();
            other.ungrab(XK_F2, 0);
            dialog->hotKeyTiMu->setShortCut(QKeyCombination(Qt::Key_F6));
            dialog->close();
        },
        [&] { return ShowCustomHotKey(nullptr, &hotKeys); });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(typed, QStringLiteral("Ctrl+F2"));
    EXPECT_TRUE(freeWhileOpen);
    EXPECT_EQ(press(XK_F2), QList<int>({CaptureHotKeys::C_TiMu_ID}));
    EXPECT_TRUE(press(XK_F6).isEmpty());
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(CaptureHotKeysTest, OkTakesTheNewKeysAndNamesThoseThatCannotBeTakenInOneWarning)
{
    ASSERT_TRUE(hotKeys.RegisterMyHotKeys().isEmpty());
    ASSERT_TRUE(other.grab(XK_F6, 0));
    WhileModal<TfrmCustomHotKey>(
        [&](TfrmCustomHotKey *dialog) {
            dialog->hotKeyTiMu->setShortCut(QKeyCombination(Qt::Key_F6));                 // held by another program
            dialog->hotKeyCDaAn->setShortCut(QKeyCombination(Qt::Key_F3));                // the same as the one above
            dialog->hotKeyCTiMu->setShortCut(QKeyCombination(Qt::AltModifier, Qt::Key_F8));
            dialog->hotKeyRestore->setShortCut(QKeyCombination());                        // none
            dialog->btnOK->click();
        },
        [&] { return ShowCustomHotKey(nullptr, &hotKeys); });

    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Warning);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("以下快捷键未能注册，可能已被占用：\r截取新内容：F6\r截取取代当前图片：F3"));

    EXPECT_EQ(press(XK_F8, XK_Alt_L), QList<int>({CaptureHotKeys::Ctrl_TiMu_ID}));
    EXPECT_EQ(press(XK_F3), QList<int>({CaptureHotKeys::C_Annex_ID}));
    EXPECT_TRUE(press(XK_F4).isEmpty());
    // The old keys are free again.
    EXPECT_TRUE(other.grab(XK_F2, 0));
    EXPECT_TRUE(other.grab(XK_F2, ControlMask));
    EXPECT_TRUE(other.grab(XK_F5, 0));
}
