#pragma once

#include <QImage>
#include <QSizeF>

namespace ImageOps {

// The largest axis-parallel rectangle that fits, centred, inside a `size` rectangle turned by `degrees`:
// what is left of a turned picture when no blank corner may show. A 0° turn keeps the size.
QSizeF inscribedSize(const QSizeF &size, double degrees);

// The picture turned by `degrees` about its centre (positive turns clockwise on the screen, as
// QTransform::rotate), bilinear, and cropped to the centred rectangle of inscribedSize() less one pixel
// all round, so that no blended edge pixel remains. RGB32; a null image, or a turn that leaves less than
// one pixel, gives a null image.
QImage rotateAndCrop(const QImage &image, double degrees);

struct Straightened
{
    QImage image;              // the straightened picture; the picture itself when it was not turned
    double angle = 0.0;        // the turn found, in degrees (QTransform sense)
    double confidence = 0.0;   // the skew finder's confidence
    bool turned = false;
};

// Levels a picture whose lines of text lean ("水平"): finds the lean on a blanked-out copy within ±30° and
// turns and crops the picture by it. A picture is left exactly as it is when the lean is under 0.05°, when
// the finder is not sure (confidence under 2), or when the picture turned by the lean shows no line of
// text (textLineCount()): a photo or a diagram is never turned at random. A capture of one or two lines
// is also left as it is when the crop would cut off more than MaxInkCutPerMille of its ink. A null image
// gives a null image, not turned. `threads` below 1 finds the lean on every core.
Straightened straighten(const QImage &image, int threads = 0);

// The number of lines of text in a black-and-white picture turned by `degrees`: bands of at least
// MinLineHeight rows in each of which at least MinLineInkPercent of the picture's width is black, made
// of at least MinLineCharacters shapes that lie within the band (the outlines of a drawing that cross it
// reach far beyond it), twice as many as cross it. `threads` below 1 counts on every core.
int textLineCount(const QImage &ink, double degrees, int threads = 0);

// The gates of straighten().
constexpr double MinStraightenAngle = 0.05;
constexpr double MinStraightenConfidence = 2.0;
constexpr int MinTextLines = 3; // fewer are kept whole by the crop
constexpr int MaxInkCutPerMille = 5;
constexpr int MinLineCharacters = 4;
constexpr int MinLineHeight = 5;
constexpr int MinLineInkPercent = 10;

} // namespace ImageOps
