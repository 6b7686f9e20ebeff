#include "editing/CaptureSource.h"

#include "capture/KioCapture.h"
#include "capture/screens/CaptureScreen.h"

std::unique_ptr<QImage> KioCaptureSource::CaptureSelection()
{
    std::unique_ptr<QImage> picture = m_capture ? m_capture->CaptureSelection() : nullptr;
    if (picture) {
        const QPoint centre(m_capture->ObjectRLeft() + m_capture->ObjectRWidth() / 2,
                            m_capture->ObjectRTop() + m_capture->ObjectRHeight() / 2);
        picture->setDevicePixelRatio(CaptureScreen::scaleAt(centre));
    }
    return picture;
}
