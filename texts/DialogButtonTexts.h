#pragma once

#include "texts/TextRegistry.h"

#include <QDialogButtonBox>
#include <QString>

class QMessageBox;

// Standard dialog buttons of our own dialogs read their captions from the text registry where the
// library has a text for them (OK, Cancel, Yes, No, Close, Apply, Help, Ignore, Reset, Yes to all,
// Restore defaults); the others keep Qt's own caption, which Qt's Chinese catalogue translates.

// The registry's caption for `button`, or an empty text when the library has none for it.
QString standardButtonText(QDialogButtonBox::StandardButton button,
                           const TextRegistry &registry = TextRegistry::instance());

// Sets the captions of the standard buttons `box` holds, now; call it after adding the buttons.
void applyStandardButtonTexts(QDialogButtonBox &box, const TextRegistry &registry = TextRegistry::instance());
void applyStandardButtonTexts(QMessageBox &box, const TextRegistry &registry = TextRegistry::instance());
