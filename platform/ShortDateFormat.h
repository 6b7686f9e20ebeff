#pragma once

#include <QString>

// The system's short date format. Linux has no such system-wide setting, so this layer keeps its own value
// in a small file of its own in the user's configuration folder; until one is set it reports the C
// library's date format for the current locale, translated to the platform's pattern letters.
namespace ShortDateFormat {

// The current format, at most 11 characters (longer ones do not fit the platform's buffer and come back cut).
QString read();
// Stores the format; returns false when the file cannot be written.
bool write(const QString &format);

// The C library's strftime date format translated to pattern letters ("%m/%d/%y" gives "MM/dd/yy").
QString fromStrftime(const QString &strftimeFormat);

// The file that holds the format: $XDG_CONFIG_HOME (default ~/.config) + "/zorvent/short-date-format".
QString storeFile();

} // namespace ShortDateFormat
