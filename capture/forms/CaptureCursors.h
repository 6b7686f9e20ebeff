#pragma once

#include <QCursor>

// The program's own pointer pictures of the capture forms, 32 by 32 pixels, black with a white outline.

// Picking a window (CURSOR_1): an arrow pointing left, its tip, the hot spot, at (0, 15).
QCursor ObjectCursor();

// Drawing a freehand outline (CURSOR_2): a small arrow pointing up and left, its tip, the hot spot, at (6, 0).
QCursor FreehandCursor();
