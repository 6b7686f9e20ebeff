#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Finds how far the lines of text in a black-and-white picture lean, with Leptonica's sweep-and-search:
// the picture is sheared by a sweep of angles and the angle whose rows of ink differ most from row to row
// wins, refined by a binary search.
namespace SkewFinder {

struct Estimate
{
    // The angle, in degrees, that turns the picture level: QTransform().rotate(angle) straightens it
    // (positive turns clockwise on the screen).
    double angle = 0.0;
    // How sure the search is: the best score against the mean of the sweep, less one. Text pages give
    // about 5 and more; pictures without lines of text stay under 3.
    double confidence = 0.0;
    // False when the picture was too small or without ink to search at all.
    bool found = false;
};

// Whether `ink` is a 1-bit picture whose index 1 is dark and index 0 light, as ImageOps::inkMask() makes it:
// its bits are the ink as they are, one word for 32 pixels.
bool isInkBits(const QImage &ink);

// `ink` is a picture whose black pixels (gray below 128) are the ink, usually a blanked-out page; a 1-bit
// picture whose index 1 is black, as ImageOps::inkMask() makes, is taken as it is, without a copy per pixel. The
// search covers ±`sweepRange` degrees (clamped to 1..45) to 0.01°. A null or tiny picture (under 32
// pixels either way) gives an estimate that was not found.
Estimate find(const QImage &ink, double sweepRange = 30.0);

// The boxes around the connected shapes of ink (8-connected) in `ink`, taken as find() takes it: the
// characters of a text, the outlines of a drawing.
QList<QRect> inkShapes(const QImage &ink);

} // namespace SkewFinder
