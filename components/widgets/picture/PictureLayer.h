#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// One layer of a picture: a bitmap placed at a position of the picture, shown at its own size or
// stretched to another one (a capture layer the learner has resized).
struct PictureLayer
{
    QImage image;
    QPoint pos;
    // The size the layer is shown at; empty means the bitmap's own size.
    QSize size;

    QSize shownSize() const { return size.isEmpty() ? image.size() : size; }
    QRect rect() const { return QRect(pos, shownSize()); }
    bool operator==(const PictureLayer &other) const
    {
        return image == other.image && pos == other.pos && shownSize() == other.shownSize();
    }
};
