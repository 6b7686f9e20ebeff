#pragma once

#include <QString>

// The item store keeps and compares dates as "yyyy-MM-dd" text, so the program insists on that short date
// format before it opens any window.
inline constexpr char DateFormatStr[] = "yyyy-MM-dd";

enum class StartupAction { Start, SetFormatAndRestart };

// `restarted` says that this process was started by the restart itself: it then starts even when the format
// did not take, since restarting again would only repeat the same failure forever.
StartupAction DecideStartup(const QString &shortDateFormat, bool restarted);

// Marks the environment that a restarted program inherits, and reads the mark back.
void MarkRestart();
bool WasRestarted();
