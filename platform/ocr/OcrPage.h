#pragma once

#include "platform/ocr/TesseractHandles.h"

#include <QtGlobal>

// Preparing a page for the engine: the layout analysis and the line reader work best on level lines
// of a certain height, whatever the capture gave.
namespace OcrPage {

// The height of a line's ink that the engine is given. Measured on screen text of six fonts at 12 to
// 20 pixels: heights from 25 to 60 read within a point of each other, 35 among the best and cheaper
// than the larger ones; the dialog's fixed threefold enlargement read a point worse on average and up
// to three points worse on single pictures.
inline constexpr int ReadingLineHeight = 35;

// The height of a line's ink on the copy on which the page's lines are found. The layout's cost grows
// with the pixels, and at 20 it finds the same lines as at the reading height in half the time; at 16
// it starts to join lines and split them wrongly.
inline constexpr int LayoutLineHeight = 20;

// The dark pixels of an 8-bit gray page (light text on a dark ground is turned over first), by a
// threshold that suits the page.
PixPtr textPixels(Pix *gray);

// The lean of the page's text lines in degrees, counter-clockwise; 0 when there is none worth
// straightening or too little text to tell.
double findSkew(Pix *text);

// The typical height of a text line: the middle of the heights of the bands of rows holding ink
// (on a level page); 0 when there is no text.
int lineHeight(Pix *text);

// The page straightened and scaled for reading, with its resolution scaled alike. `resolution` is the
// page's pixels per inch; `maxPixels` caps the scaled page.
struct Prepared
{
    PixPtr pix;
    int resolution = 0;
    double skew = 0.0;  // degrees turned back
    double scale = 1.0; // the factor applied
    int lineHeight = 0; // the typical line's ink in the prepared page; 0 when there is no text
};
Prepared prepare(Pix *gray, int resolution, qint64 maxPixels);

} // namespace OcrPage
