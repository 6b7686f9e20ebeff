#pragma once

class QCoreApplication;
class TextRegistry;

// Applies the Chinese table to `registry`: every entry in table order, a later entry for the same text
// replacing the earlier one. Tests nothing, reports nothing.
void SetChineseResourceStrings(TextRegistry &registry);

// Makes our widgets' built-in texts Chinese. Called once at start-up, before the first window; nothing
// puts the English texts back.
void UDevExpressToChinese();

// Qt's own dialogs and menus (message box buttons, file dialogs, edit menus) speak Chinese: loads Qt's
// zh_CN catalogue from Qt's translations folder whatever the system locale. Without the catalogue Qt's
// texts stay English and nothing else changes. Installing twice installs once.
void InstallQtChineseTranslations(QCoreApplication &app);
