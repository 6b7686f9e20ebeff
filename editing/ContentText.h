#pragma once

#include <QString>

// The editor's text as stored content, and stored content as the editor's text. Stored content ends every
// line with "\r\n"; together the two keep every line and every empty line through a save and a load.
QString ContentFromEditorText(const QString &editorText);
QString EditorTextFromContent(const QString &content);
