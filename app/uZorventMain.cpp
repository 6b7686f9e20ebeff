#include "app/uZorventMain.h"

#include "store/uIniOptions.h"

TfrmZorventMain::TfrmZorventMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmZorventMain"));
    resize(1024, 700);
}

TfrmZorventMain::~TfrmZorventMain() = default;

void TfrmZorventMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    setWindowTitle(IniOptions->SystemApplicationName());
}
