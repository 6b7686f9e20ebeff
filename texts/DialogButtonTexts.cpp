#include "texts/DialogButtonTexts.h"

#include "texts/LibraryTextIds.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <optional>

namespace {

std::optional<TextId> buttonText(QDialogButtonBox::StandardButton button)
{
    switch (button) {
    case QDialogButtonBox::Ok:
        return LibraryText::EditButtonOk;
    case QDialogButtonBox::Cancel:
        return LibraryText::EditButtonCancel;
    case QDialogButtonBox::Yes:
        return LibraryText::ButtonYes;
    case QDialogButtonBox::No:
        return LibraryText::ButtonNo;
    case QDialogButtonBox::Close:
        return LibraryText::ButtonClose;
    case QDialogButtonBox::Apply:
        return LibraryText::ButtonApply;
    case QDialogButtonBox::Help:
        return LibraryText::ButtonHelp;
    case QDialogButtonBox::Ignore:
        return LibraryText::ButtonIgnore;
    case QDialogButtonBox::Reset:
        return LibraryText::ButtonReset;
    case QDialogButtonBox::YesToAll:
        return LibraryText::ButtonYesToAll;
    case QDialogButtonBox::RestoreDefaults:
        return LibraryText::ButtonRestoreDefaults;
    default:
        return std::nullopt;
    }
}

} // namespace

QString standardButtonText(QDialogButtonBox::StandardButton button, const TextRegistry &registry)
{
    const std::optional<TextId> id = buttonText(button);
    return id ? registry.text(*id) : QString();
}

void applyStandardButtonTexts(QDialogButtonBox &box, const TextRegistry &registry)
{
    const QList<QAbstractButton *> buttons = box.buttons();
    for (QAbstractButton *button : buttons) {
        const QString text = standardButtonText(box.standardButton(button), registry);
        if (!text.isEmpty())
            button->setText(text);
    }
}

void applyStandardButtonTexts(QMessageBox &box, const TextRegistry &registry)
{
    const QList<QAbstractButton *> buttons = box.buttons();
    for (QAbstractButton *button : buttons) {
        // QMessageBox and QDialogButtonBox share the values of their standard buttons.
        const auto standard = static_cast<QDialogButtonBox::StandardButton>(box.standardButton(button));
        const QString text = standardButtonText(standard, registry);
        if (!text.isEmpty())
            button->setText(text);
    }
}
