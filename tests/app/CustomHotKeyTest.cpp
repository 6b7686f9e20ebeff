// The hot-key dialog and its editors: what is read from the settings, what the keys typed give, and what
// is written back.

#include "ModalDialogs.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"

#include "app/CaptureHotKeys.h"
#include "app/uCustomHotKey.h"
#include "components/widgets/HotKeyEdit.h"
#include "store/uIniOptions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CustomHotKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = *IniOptions;
        setKeys({"F2", "F3", "F4", "Ctrl+F2", "F5"});
    }
    void TearDown() override { *IniOptions = m_saved; }

    // The five settings in the dialog's order.
    static void setKeys(const QStringList &keys)
    {
        IniOptions->setConstCapture_TiMu(keys[0]);
        IniOptions->setConstCapture_Annex(keys[1]);
        IniOptions->setConstCapture_Restore(keys[2]);
        IniOptions->setConstCapture_CTiMu(keys[3]);
        IniOptions->setConstCapture_Replace_CurImg(keys[4]);
    }
    static QStringList keys()
    {
        return {IniOptions->ConstCapture_TiMu(), IniOptions->ConstCapture_Annex(), IniOptions->ConstCapture_Restore(),
                IniOptions->ConstCapture_CTiMu(), IniOptions->ConstCapture_Replace_CurImg()};
    }
    static QList<HotKeyEdit *> editors(const TfrmCustomHotKey &dialog)
    {
        return {dialog.hotKeyTiMu, dialog.hotKeyDaAn, dialog.hotKeyRestore, dialog.hotKeyCTiMu, dialog.hotKeyCDaAn};
    }
    static QStringList shown(const TfrmCustomHotKey &dialog)
    {
        QStringList texts;
        for (HotKeyEdit *editor : editors(dialog))
            texts.append(editor->text());
        return texts;
    }

private:
    TIniOptions m_saved;
};

} // namespace

TEST_F(CustomHotKeyTest, LooksAsDesigned)
{
    TfrmCustomHotKey dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("自定义快捷键"));
    EXPECT_EQ(dialog.size(), QSize(361, 250));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(dialog.font().pixelSize(), 13);
    QStringList labels;
    for (HotKeyEdit *editor : editors(dialog)) {
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->buddy() == editor)
                labels.append(label->text());
        }
    }
    EXPECT_EQ(labels, QStringList({"截取新内容", "截取附加内容", "查看截取结果", "截取附加到当前图片", "截取取代当前图片"}));
    QStringList buttons;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        buttons.append(button->text());
    EXPECT_EQ(buttons, QStringList({"恢复默认", "确定"}));
}

TEST_F(CustomHotKeyTest, TheSettingsShowInTheDesktopsFormAndOkWritesTheEditorsBackInTheSettingsForm)
{
    setKeys({"F6", "alt+shift+x", "Foo", "", "Ctrl+Alt+PgDn"});
    TfrmCustomHotKey dialog;
    EXPECT_EQ(shown(dialog), QStringList({"F6", "Alt+Shift+X", "", "", "Ctrl+Alt+PgDown"}));
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(keys(), QStringList({"F6", "Shift+Alt+X", "", "", "Ctrl+Alt+PgDn"}));

    // Unchanged, the same texts go back; a combination given twice is written twice.
    setKeys({"F2", "F3", "F4", "Ctrl+F2", "F2"});
    TfrmCustomHotKey again;
    again.btnOK->click();
    EXPECT_EQ(keys(), QStringList({"F2", "F3", "F4", "Ctrl+F2", "F2"}));
}

TEST_F(CustomHotKeyTest, DefaultsAreShownAtOnceButWrittenOnlyOnOk)
{
    const QStringList custom = {"F6", "F7", "", "Alt+F8", "Ctrl+A"};
    for (bool ok : {false, true}) {
        setKeys(custom);
        TfrmCustomHotKey dialog;
        dialog.show();
        dialog.btnRestoreDefault->click();
        EXPECT_EQ(shown(dialog), QStringList({"F2", "F3", "F4", "Ctrl+F2", "F5"}));
        EXPECT_EQ(keys(), custom);
        if (ok)
            dialog.btnOK->click();
        else
            dialog.close();
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(keys(), ok ? QStringList({"F2", "F3", "F4", "Ctrl+F2", "F5"}) : custom);
    }
}

TEST_F(CustomHotKeyTest, FKeysAndNavigationKeysAreTakenAloneOtherKeysNeedCtrlOrAlt)
{
    const Qt::KeyboardModifiers none;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *shown; // nullptr: refused, the editor keeps "F9"
    } cases[] = {
        {Qt::Key_F6, none, "F6"},
        {Qt::Key_F12, Qt::ShiftModifier, "Shift+F12"},
        {Qt::Key_F6, Qt::ControlModifier, "Ctrl+F6"},
        {Qt::Key_F1, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+Shift+F1"},
        {Qt::Key_Home, none, "Home"},
        {Qt::Key_PageDown, none, "PgDown"},
        {Qt::Key_Insert, none, "Ins"},
        {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_7, Qt::AltModifier, "Alt+7"},
        {Qt::Key_Space, Qt::ControlModifier, "Ctrl+Space"},
        {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Del"},
        {Qt::Key_A, none, nullptr},
        {Qt::Key_A, Qt::ShiftModifier, nullptr},
        {Qt::Key_7, none, nullptr},
        {Qt::Key_Space, none, nullptr},
        {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_F25, none, nullptr},
        {Qt::Key_Meta, none, nullptr},
    };
    for (const auto &c : cases) {
        HotKeyEdit editor;
        editor.setShortCut(QKeyCombination(Qt::Key_F9));
        QTest::keyClick(&editor, c.key, c.modifiers);
        EXPECT_EQ(editor.text(), QString::fromUtf8(c.shown ? c.shown : "F9")) << c.shown;
        if (!c.shown) {
            EXPECT_EQ(editor.shortCut(), QKeyCombination(Qt::Key_F9));
        }
    }
}

TEST_F(CustomHotKeyTest, BackspaceOrDeleteClearAnEditorAndAnEmptyEditorIsStoredEmpty)
{
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        TfrmCustomHotKey dialog;
        QSignalSpy changes(dialog.hotKeyDaAn, &HotKeyEdit::shortCutChanged);
        QTest::keyClick(dialog.hotKeyDaAn, key);
        EXPECT_EQ(dialog.hotKeyDaAn->text(), QString());
        EXPECT_EQ(changes.count(), 1);
        dialog.btnOK->click();
        EXPECT_EQ(IniOptions->ConstCapture_Annex(), QString());
        setKeys({"F2", "F3", "F4", "Ctrl+F2", "F5"});
    }
}

TEST_F(CustomHotKeyTest, ModifiersHeldAloneShowAsPendingUntilLetGo)
{
    // Presses and releases of modifiers report the modifier of their own key as held or not, depending on
    // the platform: both ways give the same.
    for (bool ownKeyReported : {false, true}) {
        HotKeyEdit editor;
        editor.setShortCut(QKeyCombination(Qt::Key_F9));
        const auto send = [&](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers before, Qt::KeyboardModifier own) {
            const Qt::KeyboardModifiers reported =
                ownKeyReported ? (type == QEvent::KeyPress ? before | own : before) : (type == QEvent::KeyPress ? before : before & ~own);
            QKeyEvent event(type, key, reported);
            QCoreApplication::sendEvent(&editor, &event);
        };
        send(QEvent::KeyPress, Qt::Key_Control, {}, Qt::ControlModifier);
        EXPECT_EQ(editor.text(), QStringLiteral("Ctrl+"));
        send(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier, Qt::ShiftModifier);
        EXPECT_EQ(editor.text(), QStringLiteral("Ctrl+Shift+"));
        send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, Qt::ShiftModifier);
        EXPECT_EQ(editor.text(), QStringLiteral("Ctrl+"));
        send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, Qt::ControlModifier);
        EXPECT_EQ(editor.text(), QStringLiteral("F9"));
        EXPECT_EQ(editor.shortCut(), QKeyCombination(Qt::Key_F9));
    }
}

TEST_F(CustomHotKeyTest, EscAndEnterReachTheDialogAndTabMovesOn)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        setKeys({"F2", "F3", "F4", "Ctrl+F2", "F5"});
        TfrmCustomHotKey dialog;
        dialog.show();
        dialog.hotKeyTiMu->setFocus();
        QTest::keyClick(dialog.hotKeyTiMu, Qt::Key_F8);
        QTest::keyClick(dialog.hotKeyTiMu, key);
        EXPECT_FALSE(dialog.isVisible());
        const bool ok = key == Qt::Key_Return;
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(IniOptions->ConstCapture_TiMu(), ok ? QStringLiteral("F8") : QStringLiteral("F2"));
    }
    setKeys({"F2", "F3", "F4", "Ctrl+F2", "F5"});
    TfrmCustomHotKey dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.hotKeyTiMu->setFocus();
    QTest::keyClick(dialog.hotKeyTiMu, Qt::Key_Tab);
    EXPECT_TRUE(dialog.hotKeyDaAn->hasFocus());
    EXPECT_EQ(dialog.hotKeyTiMu->text(), QStringLiteral("F2"));
}

TEST_F(CustomHotKeyTest, TheHotKeysRestWhileTheDialogIsOpenAndComeBackFromTheSettingsAfterwards)
{
    // Offscreen there is no X server: nothing is registered, and nothing is said about it.
    ScriptedPrompts prompts;
    CaptureHotKeys hotKeys;
    ASSERT_FALSE(hotKeys.isAvailable());
    EXPECT_EQ(hotKeys.RegisterMyHotKeys().size(), 5);

    for (bool ok : {false, true}) {
        bool suspendedWhileOpen = false;
        const bool accepted = WhileModal<TfrmCustomHotKey>(
            [&](TfrmCustomHotKey *dialog) {
                suspendedWhileOpen = hotKeys.isSuspended();
                dialog->hotKeyTiMu->setShortCut(QKeyCombination(Qt::ControlModifier, Qt::Key_F6));
                if (ok)
                    dialog->btnOK->click();
                else
                    dialog->close();
            },
            [&] { return ShowCustomHotKey(nullptr, &hotKeys); });
        EXPECT_EQ(accepted, ok);
        EXPECT_TRUE(suspendedWhileOpen);
        EXPECT_FALSE(hotKeys.isSuspended());
        EXPECT_EQ(IniOptions->ConstCapture_TiMu(), ok ? QStringLiteral("Ctrl+F6") : QStringLiteral("F2"));
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
}
