#include "editing/DialogPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

void CentreOnMainWindow(QWidget *dialog)
{
    QWidget *main = nullptr;
    if (QWidget *active = QApplication::activeWindow())
        main = active->window();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (main)
            break;
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            main = widget;
    }
    if (main && main != dialog)
        dialog->move(main->frameGeometry().center() - dialog->rect().center());
}
