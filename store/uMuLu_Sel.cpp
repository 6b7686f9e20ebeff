#include "store/uMuLu_Sel.h"

#include "components/widgets/DialogLook.h"
#include "store/uIniOptions.h"
#include "store/ufraNav.h"

#include <QApplication>
#include <QPushButton>

#include <memory>

TfrmMuLu_Sel *frmMuLu_Sel = nullptr;

TfrmMuLu_Sel::TfrmMuLu_Sel(QWidget *parent)
    : QDialog(parent)
    , fraNav_Sel(new TfraNav(this))
{
    setObjectName(QStringLiteral("frmMuLu_Sel"));
    fraNav_Sel->setObjectName(QStringLiteral("fraNav_Sel"));
    SetDialogLook(this, QStringLiteral("选取存储目录"), QSize(396, 352));
    const OkCancelPanel buttons = LayOutPicker(this, fraNav_Sel);
    pnl1 = buttons.panel;
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    connect(btnOK, &QPushButton::clicked, this, &TfrmMuLu_Sel::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMuLu_Sel::btnCancelClick);

    FormCreate();
}

void TfrmMuLu_Sel::FormCreate()
{
    CentreOnParentWindow(this);
    fraNav_Sel->Init(false);
    // Loads the last chosen category's catalogue; its first node is the current one.
    fraNav_Sel->setCurFenLeiID(IniOptions->ConstCurFenLeiID());
}

void TfrmMuLu_Sel::btnOKClick()
{
    IniOptions->setConstCurFenLeiID(fraNav_Sel->CurFenLeiID());
    IniOptions->setConstCurMuLuID(fraNav_Sel->CurMuLuID());
    accept();
}

void TfrmMuLu_Sel::btnCancelClick()
{
    reject();
}

QString SelectMuLuID(QWidget *parent)
{
    QString result;
    if (!parent)
        parent = QApplication::activeWindow();
    auto dialog = std::make_unique<TfrmMuLu_Sel>(parent);
    frmMuLu_Sel = dialog.get();
    const int answer = dialog->exec();
    frmMuLu_Sel = nullptr;
    if (answer == QDialog::Accepted)
        result = IniOptions->ConstCurMuLuID();
    return result;
}
