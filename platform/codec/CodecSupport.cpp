#include "platform/codec/CodecSupport.h"

namespace PictureCodec::Support {

void fail(const QString &message)
{
    throw PictureCodecError(message.toStdString());
}

void checkDimensions(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        fail(QStringLiteral("图片尺寸无效（%1 × %2 像素）").arg(width).arg(height));
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        fail(QStringLiteral("图片尺寸过大（%1 × %2 像素）").arg(width).arg(height));
}

void failSizeNotFilled(qint64 width, qint64 height)
{
    fail(QStringLiteral("图片数据与声明的尺寸不符（%1 × %2 像素），文件可能已损坏").arg(width).arg(height));
}

void checkWorkingMemory(qint64 width, qint64 height, qint64 workingBytes, qint64 fileBytes)
{
    if (workingBytes > kFreeWorkingMemory + fileBytes * kWorkingMemoryPerFileByte)
        failSizeNotFilled(width, height);
}

QImage allocateImage(int width, int height, QImage::Format format)
{
    checkDimensions(width, height);
    QImage image(width, height, format);
    if (image.isNull())
        fail(QStringLiteral("内存不足，无法打开 %1 × %2 像素的图片").arg(width).arg(height));
    return image;
}

bool hasTransparentPixel(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32)
        return false;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        // A whole row at a time, without a branch per pixel, so the loop vectorises.
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        quint32 all = 0xff000000u;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if (all < 0xff000000u)
            return true;
    }
    return false;
}

void dropOpaqueAlpha(QImage &image)
{
    if (image.format() == QImage::Format_ARGB32 && !hasTransparentPixel(image))
        image.reinterpretAsFormat(QImage::Format_RGB32);
}

} // namespace PictureCodec::Support
