#include "capture/CaptureScreen.h"

#include "capture/QtCaptureScreen.h"
#include "capture/X11CaptureScreen.h"

std::unique_ptr<TCaptureScreen> TCaptureScreen::createDefault()
{
    X11Display display = X11Display::application();
    if (display.isValid())
        return std::make_unique<TX11CaptureScreen>(std::move(display));
    return std::make_unique<TQtCaptureScreen>();
}
