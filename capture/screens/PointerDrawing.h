#pragma once

#include "capture/screens/CaptureScreen.h"

#include <QImage>
#include <QPoint>
#include <QSize>

// Whether a screen capture draws the pointer at `p` (a position in the picture): only where its picture
// fits, well inside the picture's edges (strictly inside on the left and top, 16 pixels off on the right
// and bottom).
bool PointerFitsForDrawing(const QPoint &p, const QSize &pictureSize);

// Draws the pointer's picture into `picture` with its hot spot at `at` (a position in the picture), at its
// own size, or stretched to `size` from its top-left corner. What runs off the picture is cut.
void DrawPointer(QImage &picture, const CaptureScreen::PointerPicture &pointer, const QPoint &at,
                 const QSize &size = QSize());
