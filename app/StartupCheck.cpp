#include "app/StartupCheck.h"

namespace {
constexpr char RestartMark[] = "ZORVENT_DATE_FORMAT_RESTART";
}

StartupAction DecideStartup(const QString &shortDateFormat, bool restarted)
{
    if (shortDateFormat == QLatin1String(DateFormatStr) || restarted)
        return StartupAction::Start;
    return StartupAction::SetFormatAndRestart;
}

void MarkRestart()
{
    qputenv(RestartMark, "1");
}

bool WasRestarted()
{
    return qEnvironmentVariableIsSet(RestartMark);
}
