#include "app/uJiHua_Sel.h"

#include "app/ufraJiHua.h"
#include "components/widgets/DialogLook.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

#include <memory>

TfrmJiHua_Sel *frmJiHua_Sel = nullptr;

TfrmJiHua_Sel::TfrmJiHua_Sel(QWidget *parent)
    : QDialog(parent)
    , fraJiHua1(new TfraJiHua(this))
{
    setObjectName(QStringLiteral("frmJiHua_Sel"));
    fraJiHua1->setObjectName(QStringLiteral("fraJiHua1"));
    SetDialogLook(this, QStringLiteral("复习计划选择"), QSize(402, 352));
    const OkCancelPanel buttons = LayOutPicker(this, fraJiHua1);
    pnl1 = buttons.panel;
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    connect(btnOK, &QPushButton::clicked, this, &TfrmJiHua_Sel::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmJiHua_Sel::btnCancelClick);

    FormCreate();
}

void TfrmJiHua_Sel::FormCreate()
{
    CentreOnParentWindow(this);
    fraJiHua1->Init();
    fraJiHua1->setCheckColumnVisible(false);
    fraJiHua1->setColumnWidths(164, 66);
    // The plan that OK gives is the one shown as chosen.
    const QModelIndex current = fraJiHua1->tbViewJiHua->currentIndex();
    if (current.isValid())
        fraJiHua1->tbViewJiHua->selectRow(current.row());
}

void TfrmJiHua_Sel::btnOKClick()
{
    accept();
}

void TfrmJiHua_Sel::btnCancelClick()
{
    reject();
}

QString SelectJiHuaID(QWidget *parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    auto dialog = std::make_unique<TfrmJiHua_Sel>(parent);
    frmJiHua_Sel = dialog.get();
    const int answer = dialog->exec();
    frmJiHua_Sel = nullptr;
    return answer == QDialog::Accepted ? dialog->fraJiHua1->CurJiHuaID() : QString();
}
