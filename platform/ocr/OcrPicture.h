#pragma once

#include <QImage>

// Preparing a screen picture for recognition.
namespace OcrPicture {

// Screen text is small for the engine: three times the size reads far better. Pages so large that
// three times would pass `maxPixels` are enlarged less (never shrunk), which keeps a full 4K screen
// within memory and time.
inline constexpr double EnlargeFactor = 3.0;
inline constexpr qint64 MaxEnlargedPixels = 24'000'000;

double enlargeFactor(const QSize &size, qint64 maxPixels = MaxEnlargedPixels);
QImage enlarge(const QImage &picture, qint64 maxPixels = MaxEnlargedPixels);

} // namespace OcrPicture
