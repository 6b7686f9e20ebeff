#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

// A colour for every pixel of a 1024 x 8192 picture.
inline QRgb TallPatternPixel(int x, int y)
{
    return qRgb(x & 255, y & 255, ((x >> 8) << 5) | (y >> 8));
}

inline QImage TallPattern(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = TallPatternPixel(x, y);
    }
    return image;
}

// A window of our own that scrolls a known picture: a scroll area whose viewport is exactly as wide as the
// picture, so only the vertical scroll bar shows; or, given a width, one that scrolls both ways and shows
// both scroll bars.
class ScrollingPictureWindow : public QScrollArea
{
public:
    ScrollingPictureWindow(const QImage &picture, int height, int width = 0)
    {
        auto *label = new QLabel;
        label->setPixmap(QPixmap::fromImage(picture));
        label->resize(picture.size());
        setWidget(label);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(width > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        resize(width > 0 ? width : picture.width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
               height);
    }
};
