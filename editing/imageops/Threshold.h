#pragma once

#include <QImage>

namespace ImageOps {

// The gray value of every pixel, g = (77 R + 150 G + 29 B) >> 8, as an 8-bit picture. Transparent pixels
// count as they are stored (the pictures the tools work on are opaque). A null image gives a null image.
QImage toGray8(const QImage &image, int threads = 0);

// Turns a picture into clean black and white by a local threshold ("漂白"): a pixel turns black when its
// gray value lies at least `offset` below the mean of its neighbourhood, else white. The neighbourhood is
// the square of (2 r + 1)² pixels centred on the pixel, r = `winSize`, cut where the picture ends; with n
// its pixels inside the picture and S the sum of their gray values:
//
//     black  iff  g · n ≤ S − offset · n
//
// `winSize` ("加重线条") and `offset` ("清除噪点") are clamped to 1..100 first, so a bad setting still
// gives a sensible picture; an offset of at least 1 keeps every flat area white. A solid dark area wider
// than the window turns hollow: inside it, each pixel equals its mean. The result is RGB32 holding only
// 0xff000000 and 0xffffffff, of the picture's size; a null image gives a null image. `threads` below 1
// uses every core; the result does not depend on it.
QImage blankOut(const QImage &image, int winSize, int offset, int threads = 0);

// The same black and white as a 1-bit picture (Format_Mono, index 1 black, 0 white), for the operations
// that only look at the ink: a thirty-second of the memory to write and read, and the rows come in words of
// 32 pixels, as the skew finder and the line count take them.
QImage inkMask(const QImage &image, int winSize, int offset, int threads = 0);

} // namespace ImageOps
