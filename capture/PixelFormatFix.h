#pragma once

class QImage;

// Every capture hands out pictures of 24 bits per pixel.
void FixPixelFormat(QImage &bitmap);

// The raster operation of a copy from the screen that includes layered windows. On X11 a copy of the
// root window always shows every visible window, so the value only keeps the component's interface.
int CaptureRasterOp();
