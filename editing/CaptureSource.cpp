#include "editing/CaptureSource.h"

#include "capture/KioCapture.h"

std::unique_ptr<QImage> KioCaptureSource::CaptureSelection()
{
    return m_capture ? m_capture->CaptureSelection() : nullptr;
}
