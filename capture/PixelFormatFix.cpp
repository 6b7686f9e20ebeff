#include "capture/PixelFormatFix.h"

#include <QImage>

void FixPixelFormat(QImage &bitmap)
{
    if (!bitmap.isNull() && bitmap.format() != QImage::Format_RGB888)
        bitmap.convertTo(QImage::Format_RGB888);
}

int CaptureRasterOp()
{
    constexpr int SrcCopy = 0x00CC0020;
    constexpr int CaptureBlt = 0x40000000;
    return SrcCopy | CaptureBlt;
}
