#include "app/uCustomHotKey.h"

#include "app/CaptureHotKeys.h"

#include "components/widgets/DialogLook.h"
#include "components/widgets/HotKeyEdit.h"
#include "platform/ShortcutText.h"
#include "store/uWinPublic.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The editors' rows, top to bottom, with the hot key each one sets.
struct EditorRow {
    HotKeyEdit *TfrmCustomHotKey::*editor;
    const char *objectName;
    QString label;
    CaptureHotKeys::Id hotKey;
};

const EditorRow &row(int i)
{
    static const EditorRow rows[] = {
        {&TfrmCustomHotKey::hotKeyTiMu, "hotKeyTiMu", QStringLiteral("截取新内容"), CaptureHotKeys::C_TiMu_ID},
        {&TfrmCustomHotKey::hotKeyDaAn, "hotKeyDaAn", QStringLiteral("截取附加内容"), CaptureHotKeys::C_Annex_ID},
        {&TfrmCustomHotKey::hotKeyRestore, "hotKeyRestore", QStringLiteral("查看截取结果"),
         CaptureHotKeys::Restore_Window},
        {&TfrmCustomHotKey::hotKeyCTiMu, "hotKeyCTiMu", QStringLiteral("截取附加到当前图片"),
         CaptureHotKeys::Ctrl_TiMu_ID},
        {&TfrmCustomHotKey::hotKeyCDaAn, "hotKeyCDaAn", QStringLiteral("截取取代当前图片"),
         CaptureHotKeys::Replace_CurImg},
    };
    return rows[i];
}

constexpr int RowCount = 5;

} // namespace

TfrmCustomHotKey::TfrmCustomHotKey(QWidget *parent)
    : QDialog(parent)
    , hotKeyTiMu(new HotKeyEdit(this))
    , hotKeyDaAn(new HotKeyEdit(this))
    , hotKeyRestore(new HotKeyEdit(this))
    , hotKeyCTiMu(new HotKeyEdit(this))
    , hotKeyCDaAn(new HotKeyEdit(this))
    , btnRestoreDefault(new QPushButton(QStringLiteral("恢复默认"), this))
    , btnOK(new QPushButton(QStringLiteral("确定"), this))
{
    setObjectName(QStringLiteral("frmCustomHotKey"));
    btnRestoreDefault->setObjectName(QStringLiteral("btnRestoreDefault"));
    btnOK->setObjectName(QStringLiteral("btnOK"));

    SetDialogLook(this, QStringLiteral("自定义快捷键"), QSize(361, 250));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < RowCount; ++i) {
        const EditorRow &r = row(i);
        HotKeyEdit *editor = this->*r.editor;
        editor->setObjectName(QLatin1String(r.objectName));
        auto *label = new QLabel(r.label, this);
        label->setBuddy(editor);
        if (i > 0) {
            auto *line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            grid->addWidget(line, 2 * i - 1, 0, 1, 2);
        }
        grid->addWidget(label, 2 * i, 0);
        grid->addWidget(editor, 2 * i, 1);
    }

    btnRestoreDefault->setFixedSize(75, 25);
    btnOK->setFixedSize(75, 25);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRestoreDefault);
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    btnOK->setDefault(true);
    connect(btnRestoreDefault, &QPushButton::clicked, this, &TfrmCustomHotKey::btnRestoreDefaultClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCustomHotKey::btnOKClick);

    FormCreate();
}

void TfrmCustomHotKey::FormCreate()
{
    CentreOnParentWindow(this);
    for (int i = 0; i < RowCount; ++i) {
        const EditorRow &r = row(i);
        (this->*r.editor)->setShortCut(TextToShortCut(CaptureHotKeys::setting(r.hotKey)));
    }
}

void TfrmCustomHotKey::RestoreDefault()
{
    for (int i = 0; i < RowCount; ++i)
        (this->*row(i).editor)->setShortCut(CaptureHotKeys::defaultKey(row(i).hotKey));
}

void TfrmCustomHotKey::btnRestoreDefaultClick()
{
    RestoreDefault();
}

void TfrmCustomHotKey::btnOKClick()
{
    for (int i = 0; i < RowCount; ++i) {
        const EditorRow &r = row(i);
        CaptureHotKeys::setSetting(r.hotKey, ShortCutToText((this->*r.editor)->shortCut()));
    }
    accept();
}

bool ShowCustomHotKey(QWidget *owner, CaptureHotKeys *hotKeys)
{
    // The program's own keys are given back while the dialog is open: taken, they could not be typed.
    if (hotKeys)
        hotKeys->suspend();
    int result = QDialog::Rejected;
    try {
        TfrmCustomHotKey dialog(owner);
        result = dialog.exec();
    } catch (...) {
        if (hotKeys)
            hotKeys->resume();
        throw;
    }
    if (!hotKeys)
        return result == QDialog::Accepted;
    if (result != QDialog::Accepted) {
        hotKeys->resume();
        return false;
    }
    hotKeys->UnregisterMyHotKeys();
    hotKeys->resume();
    const QList<CaptureHotKeys::Id> failed = hotKeys->RegisterMyHotKeys();
    // Without an X11 session no key can be registered; that is no news about the keys chosen.
    if (failed.isEmpty() || !hotKeys->isAvailable())
        return true;
    QString text = QStringLiteral("以下快捷键未能注册，可能已被占用：");
    for (int i = 0; i < RowCount; ++i) {
        const EditorRow &r = row(i);
        if (failed.contains(r.hotKey))
            text += QStringLiteral("\r%1：%2").arg(r.label, ShortCutDisplayText(TextToShortCut(CaptureHotKeys::setting(r.hotKey))));
    }
    ShowWarning(text);
    return true;
}
