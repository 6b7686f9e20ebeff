#pragma once

#include <QFlags>
#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QString>

class PictureModel;
class PictureSceneItem;
class QGraphicsScene;

// The picture view of one picture tab: shows its PictureModel (layers, vector objects, selection) through
// Qt's graphics view, around it the model's background colour. The view owns its model. The editing tools
// change the model; the view follows every change.
//
// A picture whose stored bytes cannot be decoded shows a placeholder instead.
class TImageEnVect : public QGraphicsView
{
    Q_OBJECT

public:
    // What a press and drag of the left button does.
    enum MouseInteractItem {
        miMoveLayers = 0x1, // drags the layer under the pointer, which becomes the current one
        miResizeLayers = 0x2,
        miSelect = 0x4,
        miSelectLasso = 0x8,
        miSelectPolygon = 0x10,
        miSelectMagicWand = 0x20,
    };
    Q_DECLARE_FLAGS(MouseInteract, MouseInteractItem)

    explicit TImageEnVect(QWidget *parent = nullptr);
    ~TImageEnVect() override;

    PictureModel *Picture() const { return m_picture; }
    // Holds no picture at all (a tab nothing has been put into yet).
    bool IsEmpty() const;

    MouseInteract mouseInteract() const { return m_mouseInteract; }
    void setMouseInteract(MouseInteract interact);

    // Zoom in percent.
    double Zoom() const { return m_zoom; }
    void setZoom(double percent);
    // The zoom at which the whole picture fits into the view, at most 100.
    double IdealZoom() const;

    // From a point of the view's viewport to picture coordinates and back.
    QPointF mapToPicture(const QPoint &viewportPoint) const;
    QPoint mapFromPicture(const QPointF &picturePoint) const;

    // Repaints the view at once.
    void Update();

    // What the view shows for a picture that cannot be decoded.
    static QString UndecodableText();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pictureChanged();

    PictureModel *m_picture;
    QGraphicsScene *m_scene;
    PictureSceneItem *m_item;
    MouseInteract m_mouseInteract;
    double m_zoom = 100.0;

    int m_draggedLayer = -1;
    QPoint m_dragStartLayerPos;
    QPointF m_dragStartPoint;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TImageEnVect::MouseInteract)
