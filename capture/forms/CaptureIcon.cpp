#include "capture/forms/CaptureIcon.h"

namespace {

// The primary monitor comes first.
constexpr int PrimaryMonitor = 0;

} // namespace

TCaptureIconForm::TCaptureIconForm(CaptureScreen &screen, int side, const QString &name)
    : FollowFrameForm(screen, PrimaryMonitor, name, QSize(side, side))
{
}

TCaptureIconForm *TCaptureIconForm::runningForm()
{
    return qobject_cast<TCaptureIconForm *>(FrozenMonitorForm::runningForm());
}
