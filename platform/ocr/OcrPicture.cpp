/*
 * Enlarges a picture by EnlargeFactor, or by less when that would pass maxPixels, and never
 * shrinks it; the result is always RGB32.
 */
#include "platform/ocr/OcrPicture.h"

#include <QtMath>

namespace OcrPicture {

double enlargeFactor(const QSize &size, qint64 maxPixels)
{
    if (size.isEmpty())
        return 1.0;
    const double pixels = double(size.width()) * double(size.height());
    // A 3840×2160 screen against 24,000,000 pixels gives sqrt(24e6 / 8.29e6) ≈ 1.70.
    const double fitting = std::sqrt(double(maxPixels) / pixels);
    return qBound(1.0, fitting, EnlargeFactor);
}

QImage enlarge(const QImage &picture, qint64 maxPixels)
{
    if (picture.isNull())
        return QImage();
    const double factor = enlargeFactor(picture.size(), maxPixels);
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    if (factor <= 1.0)
        return opaque;
    // Rounding down keeps the enlarged area within maxPixels.
    const int width = qMax(1, int(std::floor(picture.width() * factor)));
    const int height = qMax(1, int(std::floor(picture.height() * factor)));
    return opaque.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace OcrPicture
