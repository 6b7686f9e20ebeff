#include "capture/CaptureScreen.h"

#include "capture/QtCaptureScreen.h"
#include "capture/X11CaptureScreen.h"

std::unique_ptr<CaptureScreen> CaptureScreen::createDefault()
{
    X11Display display = X11Display::application();
    if (display.isValid())
        return std::make_unique<X11CaptureScreen>(std::move(display));
    return std::make_unique<QtCaptureScreen>();
}
