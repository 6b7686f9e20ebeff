#pragma once

#include <QString>

#include <functional>

// The programs the desktop opens files with.
namespace DesktopPrograms {

// Whether the desktop names a program that opens files of the MIME type `type`, as its "xdg-mime" tool
// answers. True when the desktop cannot be asked: its opener then has the last word.
bool HasProgramFor(const QString &type);

// The type under which the desktop knows the program for web addresses (its browser).
inline constexpr const char *WebAddressType = "x-scheme-handler/http";

// Answers the question in place of the desktop, for tests; an empty function asks the desktop again.
void setAnswer(std::function<bool(const QString &type)> answer);

} // namespace DesktopPrograms
