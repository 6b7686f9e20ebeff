#pragma once

#include "capture/forms/FollowFrameForm.h"

// The square frames of 32, 16 and 48 pixels over the frozen primary monitor.
class TCaptureIconForm : public FollowFrameForm
{
    Q_OBJECT

public:
    explicit TCaptureIconForm(CaptureScreen &screen)
        : TCaptureIconForm(screen, 32, QStringLiteral("CaptureIconForm"))
    {
    }

    // The side of the square.
    int side() const { return frameSize().width(); }

    static TCaptureIconForm *runningForm();

protected:
    TCaptureIconForm(CaptureScreen &screen, int side, const QString &name);
};

class TCaptureSmallIconForm : public TCaptureIconForm
{
    Q_OBJECT

public:
    explicit TCaptureSmallIconForm(CaptureScreen &screen)
        : TCaptureIconForm(screen, 16, QStringLiteral("CaptureSmallIconForm"))
    {
    }
};

class TCaptureLargeIconForm : public TCaptureIconForm
{
    Q_OBJECT

public:
    explicit TCaptureLargeIconForm(CaptureScreen &screen)
        : TCaptureIconForm(screen, 48, QStringLiteral("CaptureLargeIconForm"))
    {
    }
};
