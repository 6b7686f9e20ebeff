#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QPushButton;
class QWidget;

// What the program's small dialogs share: a tool window with only a close box, a fixed client size, the
// "宋体" face at 13 pixels, placed in the middle of the window it belongs to.
void SetDialogLook(QDialog *dialog, const QString &title, const QSize &clientSize);
// Centres `dialog` on the window of its parent; a dialog without a parent stays where it is.
void CentreOnParentWindow(QWidget *dialog);

// The layout of the pickers: `content` fills the dialog above a bottom panel 41 pixels high with "确定"
// and "取消" of 75 x 25 pixels at its right, OK the default button. Named pnl1, btnOK and btnCancel.
struct OkCancelPanel {
    QWidget *panel;
    QPushButton *ok;
    QPushButton *cancel;
};
OkCancelPanel LayOutPicker(QDialog *dialog, QWidget *content);
