#pragma once

#include "platform/Prompts.h"

#include <memory>

class QFileDialog;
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

    // Qt's own file dialog as the program shows it: a folder's type reads "文件夹" (Qt names it in English
    // whatever the language), and once a folder is listed its size, type and date columns are as wide as
    // their texts, the dialog wide enough to show them beside the names. A dialog of the desktop's own is
    // left as it is.
    static void prepareFileDialog(QFileDialog &dialog);

    // A picture file to open (`save` false) or to save, chosen in a prepared file dialog with `filter`;
    // empty when cancelled. The dialog starts in the folder of the last picture chosen in this run, else
    // in the user's pictures folder, else in the home folder.
    static QString choosePictureFile(bool save, const QString &filter);
};
