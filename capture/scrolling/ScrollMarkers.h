#pragma once

class QImage;

// The marker tests of the scrolling capture, on a picture of the capture area: the area is painted
// black before a step, and a window that scrolls by moving its pixels shows new content exactly where
// the black is gone. "Black" is red, green and blue all 0; a pixel outside the picture is never black.
//
// On X11 the scrolling capture does not paint on the screen (a window repaints all of itself, and a
// compositor never shows what is drawn on the root); it compares frames instead (FrameOverlap.h). The
// tests stay for pictures that come from elsewhere.

// The span of lines, first to last, that the marker searches look at across an area `size` lines
// wide: the middle, clear of the area's edges (scroll bars, borders) — 50 lines off each edge when
// the area is over 110, 20 when it is over 50, otherwise every line from `from`.
struct MarkerSpan
{
    int first = 0;
    int last = -1;
};
MarkerSpan MarkerSearchSpan(int size, int from);

// Paints the rectangle (Left, Top, CapW, CapH) of `screen` black. Returns 1.
int MarkDc(QImage &screen, int Left, int Top, int CapW, int CapH);

// The first row, from `Top` down to CapH - 1, that holds a pixel that is not black in the searched
// columns (MarkerSearchSpan of CapW from `Left`); CapH when there is none.
int LocateMarkerOffsetVertical(const QImage &abitmap, int CapW, int CapH, int Left, int Top);
// The mirror image: the first column, from `Left` to CapW - 1, with a pixel that is not black in the
// searched rows (MarkerSearchSpan of CapH from `Top`); CapW when there is none.
int LocateMarkerOffsetHorizontal(const QImage &abitmap, int CapW, int CapH, int Left, int Top);

// Whether every pixel from (0, 0) to (CapW - 1, CapH - 1) is black.
bool IsBlankBitmap(const QImage &abitmap, int CapW, int CapH);
