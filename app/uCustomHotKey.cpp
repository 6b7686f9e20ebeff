#include "app/uCustomHotKey.h"

#include "components/widgets/DialogLook.h"
#include "components/widgets/HotKeyEdit.h"
#include "platform/ShortcutText.h"
#include "store/uIniOptions.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The editors' rows, top to bottom, with the setting each one edits and its default.
struct EditorRow {
    HotKeyEdit *TfrmCustomHotKey::*editor;
    const char *objectName;
    QString label;
    QString (TIniOptions::*setting)() const;
    void (TIniOptions::*setSetting)(const QString &);
    QKeyCombination defaultKey;
};

const EditorRow &row(int i)
{
    static const EditorRow rows[] = {
        {&TfrmCustomHotKey::hotKeyTiMu, "hotKeyTiMu", QStringLiteral("截取新内容"), &TIniOptions::ConstCapture_TiMu,
         &TIniOptions::setConstCapture_TiMu, QKeyCombination(Qt::Key_F2)},
        {&TfrmCustomHotKey::hotKeyDaAn, "hotKeyDaAn", QStringLiteral("截取附加内容"), &TIniOptions::ConstCapture_Annex,
         &TIniOptions::setConstCapture_Annex, QKeyCombination(Qt::Key_F3)},
        {&TfrmCustomHotKey::hotKeyRestore, "hotKeyRestore", QStringLiteral("查看截取结果"),
         &TIniOptions::ConstCapture_Restore, &TIniOptions::setConstCapture_Restore, QKeyCombination(Qt::Key_F4)},
        {&TfrmCustomHotKey::hotKeyCTiMu, "hotKeyCTiMu", QStringLiteral("截取附加到当前图片"),
         &TIniOptions::ConstCapture_CTiMu, &TIniOptions::setConstCapture_CTiMu,
         QKeyCombination(Qt::ControlModifier, Qt::Key_F2)},
        {&TfrmCustomHotKey::hotKeyCDaAn, "hotKeyCDaAn", QStringLiteral("截取取代当前图片"),
         &TIniOptions::ConstCapture_Replace_CurImg, &TIniOptions::setConstCapture_Replace_CurImg,
         QKeyCombination(Qt::Key_F5)},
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
        (this->*r.editor)->setShortCut(TextToShortCut((IniOptions->*r.setting)()));
    }
}

void TfrmCustomHotKey::RestoreDefault()
{
    for (int i = 0; i < RowCount; ++i)
        (this->*row(i).editor)->setShortCut(row(i).defaultKey);
}

void TfrmCustomHotKey::btnRestoreDefaultClick()
{
    RestoreDefault();
}

void TfrmCustomHotKey::btnOKClick()
{
    for (int i = 0; i < RowCount; ++i) {
        const EditorRow &r = row(i);
        (IniOptions->*r.setSetting)(ShortCutToText((this->*r.editor)->shortCut()));
    }
    accept();
}
