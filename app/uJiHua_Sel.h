#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QWidget;
class TfraJiHua;

// The plan chooser: a plan frame without its check column, with OK and Cancel. The chosen plan is the
// current row of the shared plan query when OK is pressed. Everything the frame does it still does here:
// plans can be created, renamed and deleted, and checking plans by selecting several reloads the item list.
class TfrmJiHua_Sel : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmJiHua_Sel(QWidget *parent = nullptr);

    void btnOKClick();
    void btnCancelClick();

    TfraJiHua *fraJiHua1;
    QWidget *pnl1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void FormCreate();
};

// The chooser while SelectJiHuaID shows it; null otherwise.
extern TfrmJiHua_Sel *frmJiHua_Sel;

// Asks for the plan that items are to be saved into: the key of the plan chosen, or empty text when the
// learner cancels or there is no plan. The chooser is centred on `parent`, by default the active window.
QString SelectJiHuaID(QWidget *parent = nullptr);
