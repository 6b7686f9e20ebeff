#pragma once

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/VectorObject.h"

#include <QFlags>
#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <functional>

class PictureSceneItem;
class QGraphicsEllipseItem;
class QGraphicsPathItem;
class QGraphicsScene;
class TextEditorItem;

// The picture view of one picture tab: shows its PictureModel (layers, vector objects, selection) through
// Qt's graphics view, around it the model's background colour. The view owns its model. The editing tools
// change the model; the view follows every change.
//
// At a zoom of 100 one picture pixel takes one device pixel, so a capture shows as it was on the screen
// at any display scale; every coordinate the view hands out is in picture pixels.
//
// What a press of the left button does is set by two sets of mouse modes: one for layers and selections,
// one for vector objects. Whichever set was given last holds; the other is emptied.
//
// A picture whose stored bytes cannot be decoded shows a placeholder instead.
class TImageEnVect : public QGraphicsView
{
    Q_OBJECT

public:
    enum MouseInteractItem {
        miMoveLayers = 0x1, // drags the layer under the pointer, which becomes the current one
        miResizeLayers = 0x2, // drags the bottom-right corner of the current layer
        miSelect = 0x4, // a rectangle
        miSelectLasso = 0x8, // a freehand area, closed when the button is released
        miSelectPolygon = 0x10, // point by point, closed by a double click
        miSelectMagicWand = 0x20, // a click hands its point to OnMagicWand, which selects
    };
    Q_DECLARE_FLAGS(MouseInteract, MouseInteractItem)

    enum MouseInteractVtItem {
        miPutLine = 0x1,
        miPutPolyLine = 0x2, // point by point, ended by a double click
        miPutBox = 0x4,
        miPutText = 0x8, // a click opens a text box; it is placed when the typing ends
        miObjectSelect = 0x10, // selects objects by a click (Ctrl adds) and drags them; the corner of a
                               // selected object resizes it, a double click on a text edits it
    };
    Q_DECLARE_FLAGS(MouseInteractVt, MouseInteractVtItem)

    // The kinds of pointer the tools show.
    enum class ToolCursor { Default, Eraser, Line, Crop, MagicWand, Lasso, BoardOrText, Polygon };

    explicit TImageEnVect(QWidget *parent = nullptr);
    ~TImageEnVect() override;

    PictureModel *Picture() const { return m_picture; }
    // Holds no picture at all (a tab nothing has been put into yet).
    bool IsEmpty() const;

    MouseInteract mouseInteract() const { return m_mouseInteract; }
    void setMouseInteract(MouseInteract interact);
    MouseInteractVt mouseInteractVt() const { return m_mouseInteractVt; }
    void setMouseInteractVt(MouseInteractVt interact);

    // The style of the next object placed: pen, brush and font; its kind and geometry come from the mode.
    VectorObject &NextObject() { return m_nextObject; }

    ToolCursor toolCursor() const { return m_toolCursor; }
    void setToolCursor(ToolCursor cursor);

    // The eraser's brush: a white disc of `diameter` picture pixels centred on `centre`, drawn over the
    // picture and never part of it. Hidden until shown.
    void showBrush(int diameter, const QPointF &centre);
    void moveBrush(const QPointF &centre);
    void hideBrush();
    bool brushVisible() const;
    QRectF brushRect() const;

    // Places the text being typed as an object (nothing for an empty text) and closes its box.
    void commitText();
    bool isEditingText() const { return m_textEditor != nullptr; }

    // Zoom in percent: at 100 one picture pixel takes one device pixel.
    double Zoom() const { return m_zoom; }
    // The zoom at which the whole picture fits into the view, at most 100.
    double IdealZoom() const;

    // From a point of the view's viewport to picture coordinates and back.
    QPointF mapToPicture(const QPoint &viewportPoint) const;
    QPoint mapFromPicture(const QPointF &picturePoint) const;

    // Repaints the view at once.
    void Update();

    // What the view shows for a picture that cannot be decoded.
    static QString UndecodableText();

    // Handlers set by the item editor. A key handler returns true when it has consumed the key; mouse
    // handlers see every press and move before the view's own modes act, with the point in picture pixels.
    std::function<bool(QKeyEvent *)> OnKeyPress;
    std::function<void(QMouseEvent *, const QPointF &)> OnMouseDown;
    std::function<void(QMouseEvent *, const QPointF &)> OnMouseMove;
    std::function<void(QMouseEvent *, const QPointF &)> OnMouseUp;
    // An object was placed by the user; `before` is the picture as it was before.
    std::function<void(int handle, const PictureState &before)> OnNewObject;
    // The user moved or resized objects or layers; `before` is the picture as it was before.
    std::function<void(const PictureState &before)> OnUserEdit;
    // A click in the magic-wand mode, at a point of the picture.
    std::function<void(const QPointF &point)> OnMagicWand;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    enum class Gesture {
        None, MoveLayer, ResizeLayer, SelectRect, Lasso, Polygon, PutLine, PutBox, PolyLine, MoveObjects, ResizeObject
    };

    void pictureChanged();
    void areaChanged(const QRect &area);
    void interactionChanged();
    void applyTransform();
    bool startLayerGesture(const QPointF &point);
    void startObjectGesture(QMouseEvent *event, const QPointF &point);
    void finishGesture(const QPointF &point);
    void cancelGesture();
    // A click of a polygon or polyline being drawn point by point.
    void addPoint(Gesture gesture, const QPointF &point);
    // Ends a lasso or polygon: the points drawn become the selection, when they enclose an area.
    void selectPolygon();
    void showRubber(const QPainterPath &path);
    void placeObject(VectorObject object);
    // A text box at `point` that becomes a text object of `style`; `before` is the picture before it.
    void openTextEditor(const QPointF &point, const VectorObject &style, const PictureState &before);
    void editText(int handle);
    int objectAt(const QPointF &point) const;
    // The selected object whose bottom-right corner (its resize handle) is under `point`; -1 for none.
    int objectCornerAt(const QPointF &point) const;
    // Whether layers are resized and the current layer's bottom-right corner is under `point`.
    bool layerCornerAt(const QPointF &point) const;

    PictureModel *m_picture;
    QGraphicsScene *m_scene;
    PictureSceneItem *m_item;
    QGraphicsPathItem *m_rubber;
    QGraphicsEllipseItem *m_brush;
    TextEditorItem *m_textEditor = nullptr;
    MouseInteract m_mouseInteract;
    MouseInteractVt m_mouseInteractVt;
    VectorObject m_nextObject;
    ToolCursor m_toolCursor = ToolCursor::Default;
    double m_zoom = 100.0;
    qreal m_appliedRatio = 0.0;

    Gesture m_gesture = Gesture::None;
    int m_gestureLayer = -1;
    QPointF m_gestureStart;
    QPoint m_layerStartPos;
    QSize m_layerStartSize;
    QPolygonF m_points;
    QList<int> m_movedObjects;
    QList<VectorObject> m_movedOriginals;
    PictureState m_gestureBefore;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TImageEnVect::MouseInteract)
Q_DECLARE_OPERATORS_FOR_FLAGS(TImageEnVect::MouseInteractVt)
