#pragma once

#include "platform/Prompts.h"

#include <memory>

class QMessageBox;

// The real boxes: QMessageBox and QInputDialog with Chinese button texts, parented to the active window.
class QtPrompts : public Prompts
{
public:
    int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;

    // Builds the box without showing it, so its look can be checked without a modal loop.
    static std::unique_ptr<QMessageBox> makeMessageBox(const QString &title, const QString &text, Icon icon,
                                                       Buttons buttons, QWidget *parent = nullptr);
};
