#pragma once

#include "platform/ocr/TesseractHandles.h"

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <vector>

// Preparing a page for the engine: the layout analysis and the line reader work best on level lines
// of a certain height, dark on an evenly light ground, whatever the capture gave; and the lines of a
// screen are found more surely from its text alone than with the frames, rules and pictures around it.
namespace OcrPage {

// The height of a line's ink that the engine is given. Measured on screen text of six fonts at 11 to
// 20 pixels, read line by line: 24 reads as well as 28 and 35 (within a few tenths of a point on
// pages, half a point better on single lines) and takes a sixth less processor time than 35, as the
// engine finds the shapes of a line on fewer pixels; the dialog's fixed threefold enlargement read a
// point worse on average and up to three points worse on single pictures.
inline constexpr int ReadingLineHeight = 24;

// The picture as an 8-bit gray page, by fixed weights of red, green and blue: the same pixels give the
// same page whatever colour space the picture's file named.
PixPtr grayPage(const QImage &picture);

// The gray page with dark text on an evenly light ground: a page of light text on a dark ground is
// turned over, and so are dark bars with light letters on them (headings); a ground whose light
// changes across the page (a photograph, a shadow) is brought to one level.
PixPtr evenLight(Pix *gray);

// The ink of an evenly lit gray page (as evenLight() gives it), 1 bit deep.
PixPtr inkPixels(Pix *even);

// What of the ink is not text: rules and frames (long thin runs across or down, such as table rules,
// a window's edge, underlines) and shapes far taller than the text (scroll-bar thumbs, pictures, the
// desk around a photographed page).
PixPtr nonTextPixels(Pix *ink);

// The ink that belongs to text: the ink less what nonTextPixels() finds.
PixPtr textPixels(Pix *ink);

// The lean of the page's text lines in degrees, counter-clockwise; 0 when there is none worth
// straightening or too little text to tell.
double findSkew(Pix *text);

// The bands of rows that hold one line of text each, top to bottom, each as wide as its ink: rows of
// ink between empty rows; specks (a dot, a stray underline) join the nearest line, and a band that
// holds two touching lines is cut at its thinnest row.
std::vector<QRect> textLines(Pix *text);

// The widest run of empty columns between the ink of `line` (one of textLines()): the space between
// columns or table cells; between the characters of a sentence it is small.
int widestGap(Pix *text, const QRect &line);

// The typical height of a text line: the middle of the heights of textLines() (on a level page); 0
// when there is no text.
int lineHeight(Pix *text);

// The page straightened, evenly lit, cleared of what is not text and scaled for reading, with its
// resolution scaled alike and a white margin all round (so that the engine reads a character that
// touches the edge of the capture). `resolution` is the page's pixels per inch; `maxPixels` caps the
// scaled page.
struct Prepared
{
    PixPtr pix;  // 8-bit gray
    PixPtr text; // its text ink, 1 bit deep, the same size
    std::vector<QRect> lines; // textLines() of `text`
    int resolution = 0;
    double skew = 0.0;  // degrees turned back
    double scale = 1.0; // the factor applied
    int lineHeight = 0; // the typical line's ink in the prepared page; 0 when there is no text
    int margin = 0;     // the white added on each side, in prepared pixels
};
Prepared prepare(Pix *gray, int resolution, qint64 maxPixels);

} // namespace OcrPage
