#pragma once

#include "platform/Prompts.h"

#include <memory>

class QInputDialog;
class QMessageBox;

// The real boxes: QMessageBox and QInputDialog with Chinese button texts, parented to the active window.
// A box that has no window to stand on (none is active, or the window is minimised) shows on its own and
// stays in front, so that a message raised while the program sits in the task bar is seen, not hidden
// behind the window's icon.
class QtPrompts : public Prompts
{
public:
    int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;

    // Build the boxes without showing them, so their look can be checked without a modal loop.
    static std::unique_ptr<QMessageBox> makeMessageBox(const QString &title, const QString &text, Icon icon,
                                                       Buttons buttons, QWidget *parent = nullptr);
    static std::unique_ptr<QInputDialog> makeInputDialog(const QString &caption, const QString &prompt,
                                                         const QString &value, QWidget *parent = nullptr);

    // The window a box stands on: the active window, else the active modal one; nullptr when that window
    // is minimised or hidden.
    static QWidget *dialogParent(QWidget *activeWindow, QWidget *activeModal);
};
