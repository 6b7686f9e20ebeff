#pragma once

#include <QGraphicsItem>
#include <QPointer>
#include <QString>

class PictureModel;

// Draws a picture model in a graphics scene, in picture coordinates: its layers bottom first, its vector
// objects over them, the selected objects' frames and the selection's outline, and, while layers are
// dragged, the current layer's frame; a placeholder for a picture whose bytes cannot be decoded.
class PictureSceneItem : public QGraphicsItem
{
public:
    explicit PictureSceneItem(PictureModel *picture);

    // Takes a new extent after the picture has changed.
    void pictureChanged();
    // Whether the current layer shows its frame (layers are dragged), and in it the resize handle.
    void setLayerFrame(bool frame, bool handle);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The placeholder's size and text.
    static QSize placeholderSize() { return QSize(320, 200); }
    static QString undecodableText();

private:
    QRectF computeBounds() const;

    QPointer<PictureModel> m_picture;
    QRectF m_bounds;
    bool m_layerFrame = false;
    bool m_layerHandle = false;
};
