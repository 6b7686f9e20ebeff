#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QWidget;
class TfraNav;

// The catalogue picker: one navigation frame in single selection, with OK and Cancel. It keeps no data of
// its own; OK hands the chosen category and node on through the settings ConstCurFenLeiID and
// ConstCurMuLuID.
class TfrmMuLu_Sel : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMuLu_Sel(QWidget *parent = nullptr);

    void btnOKClick();
    void btnCancelClick();

    TfraNav *fraNav_Sel;
    QWidget *pnl1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void FormCreate();
};

// The picker while SelectMuLuID shows it; null otherwise.
extern TfrmMuLu_Sel *frmMuLu_Sel;

// Asks for the catalogue node that items are to be filed under: the key of the node chosen, or empty
// text when the learner cancels or the chosen category has no node. The picker is centred on `parent`,
// by default the active window.
QString SelectMuLuID(QWidget *parent = nullptr);
