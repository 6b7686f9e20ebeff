/*
 * Implements the picture view: the constructor builds a scene holding the picture item, a dashed
 * rubber-band path and the eraser disc, and follows the PictureModel's change signals. A left
 * press picks a gesture from whichever mode set is active and records its start point and the
 * model state. Moves then either change the model from that start and the originals taken at the
 * press, or redraw the rubber band. A release or double click ends the gesture, placing objects
 * through placeObject or reporting edits to OnUserEdit with the saved state. Text is typed in a
 * TextEditorItem on the scene and turned into an object by commitText.
 */
#include "components/widgets/picture/TImageEnVect.h"

#include "components/widgets/picture/PictureSceneItem.h"
#include "components/widgets/picture/TextEditorItem.h"
#include "components/widgets/picture/ToolCursors.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// How near, in screen pixels, the pointer must be to a layer's corner to resize it.
constexpr int HandleReach = 6;
// Drags shorter than this, in picture pixels, place no line or board.
constexpr qreal MinObjectSize = 2.0;

// Normalised so a drag up or to the left still gives positive sizes: from (10,10) to (4,6) gives x
// 4, y 6, width 6, height 4.
QRectF rectBetween(const QPointF &a, const QPointF &b)
{
    return QRectF(a, b).normalized();
}

// What a resize stretches: the rectangle an object fills, or the bounds of its points.
QRectF shapeBounds(const VectorObject &object)
{
    // Lines and polylines are stretched through the bounding rectangle of their points; every
    // other kind through its rect, normalised.
    const bool drawn = object.kind == VectorObject::Kind::Line || object.kind == VectorObject::Kind::PolyLine;
    return drawn ? object.points.boundingRect() : object.rect.normalized();
}

} // namespace

TImageEnVect::TImageEnVect(QWidget *parent)
    : QGraphicsView(parent)
    , m_picture(new PictureModel(this))
    , m_scene(new QGraphicsScene(this))
    , m_item(new PictureSceneItem(m_picture))
    , m_rubber(new QGraphicsPathItem)
    , m_brush(new QGraphicsEllipseItem)
{
    // Z order: the picture item keeps the default 0, the rubber band is at 2, the brush at 3 and
    // the text box at 4, so each overlay draws above the picture.
    m_scene->addItem(m_item);
    // A pen width of 0 is cosmetic: one screen pixel wide at any zoom.
    m_rubber->setPen(QPen(QColor(0, 120, 215), 0, Qt::DashLine));
    m_rubber->setZValue(2);
    m_rubber->hide();
    m_scene->addItem(m_rubber);
    m_brush->setBrush(Qt::white);
    m_brush->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
    m_brush->setZValue(3);
    m_brush->hide();
    m_scene->addItem(m_brush);
    setScene(m_scene);
    // Top-left alignment keeps the picture's origin at the viewport's corner when the picture is
    // smaller than the view.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves with no button held, which mouseMoveEvent needs to extend a
    // polygon's rubber band and to change the pointer over resize handles.
    setMouseTracking(true);
    setBackgroundBrush(m_picture->background());
    setToolCursor(ToolCursor::Default);
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    connect(m_picture, &PictureModel::changed, this, &TImageEnVect::pictureChanged);
    connect(m_picture, &PictureModel::areaChanged, this, &TImageEnVect::areaChanged);
    // Sets the scale and records the device pixel ratio, so show and paint events reapply it only
    // when the ratio differs.
    applyTransform();
    pictureChanged();
}

TImageEnVect::~TImageEnVect()
{
    // The editor's callback captures this view; clearing it keeps teardown from calling commitText
    // on a view being destroyed.
    if (m_textEditor)
        m_textEditor->onDone = nullptr;
    // The scene goes before the model it draws; the item holds only a guarded pointer to it.
    setScene(nullptr);
}

bool TImageEnVect::IsEmpty() const
{
    return m_picture->isEmpty();
}

void TImageEnVect::setMouseInteract(MouseInteract interact)
{
    // A gesture in progress is dropped so that, for instance, a half-drawn polygon is not ended
    // under the new mode.
    cancelGesture();
    m_mouseInteract = interact;
    // Only a non-empty set empties the other one; setting an empty set leaves the other set as it
    // is.
    if (interact)
        m_mouseInteractVt = {};
    interactionChanged();
}

void TImageEnVect::setMouseInteractVt(MouseInteractVt interact)
{
    cancelGesture();
    m_mouseInteractVt = interact;
    if (interact)
        m_mouseInteract = {};
    interactionChanged();
}

void TImageEnVect::interactionChanged()
{
    // The layer that a drag moves or resizes shows where it lies.
    m_item->setLayerFrame(m_mouseInteract & (miMoveLayers | miResizeLayers), m_mouseInteract & miResizeLayers);
    viewport()->setCursor(cursorOf(m_toolCursor));
}

bool TImageEnVect::layerCornerAt(const QPointF &point) const
{
    const int current = m_picture->currentLayer();
    if (!(m_mouseInteract & miResizeLayers) || current < 0)
        return false;
    // The reach is converted to picture pixels through the horizontal scale: at a scale of 0.5, 6
    // screen pixels reach 12 picture pixels. Only the bottom-right corner counts.
    const qreal reach = HandleReach / transform().m11();
    return QLineF(point, m_picture->layer(current).rect().bottomRight()).length() <= reach;
}

void TImageEnVect::setToolCursor(ToolCursor cursor)
{
    m_toolCursor = cursor;
    viewport()->setCursor(cursorOf(cursor));
}

int TImageEnVect::objectCornerAt(const QPointF &point) const
{
    const qreal reach = HandleReach / transform().m11();
    const QList<int> selected = m_picture->selectedObjects();
    // Searched from the end of the selection list, so when corners overlap the later entry wins.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (QLineF(point, m_picture->object(*it).boundingRect().bottomRight()).length() <= reach)
            return *it;
    }
    return -1;
}

void TImageEnVect::showBrush(int diameter, const QPointF &centre)
{
    // A diameter below 1 becomes 1; the disc is centred on the item's origin, so setPos places its
    // centre.
    const qreal d = std::max(1, diameter);
    m_brush->setRect(QRectF(-d / 2.0, -d / 2.0, d, d));
    m_brush->setPos(centre);
    m_brush->show();
}

void TImageEnVect::moveBrush(const QPointF &centre)
{
    m_brush->setPos(centre);
}

void TImageEnVect::hideBrush()
{
    m_brush->hide();
}

bool TImageEnVect::brushVisible() const
{
    return m_brush->isVisible();
}

QRectF TImageEnVect::brushRect() const
{
    // The disc's local rectangle moved by the item's position gives its bounds in picture pixels.
    return m_brush->rect().translated(m_brush->pos());
}

void TImageEnVect::pictureChanged()
{
    setBackgroundBrush(m_picture->background());
    m_item->pictureChanged();
    // The scene covers the picture from its origin, so the picture does not jump when it shrinks or grows.
    const QRectF bounds = m_item->boundingRect();
    // The scene rectangle always includes (0,0,1,1): bounds of (50,50) sized 100×100 become (0,0)
    // sized 150×150; empty bounds give a 1×1 rectangle.
    m_scene->setSceneRect(bounds.isEmpty() ? QRectF(0, 0, 1, 1) : bounds.united(QRectF(0, 0, 1, 1)));
}

void TImageEnVect::areaChanged(const QRect &area)
{
    // Only the changed area of the item is repainted.
    m_item->update(QRectF(area));
}

void TImageEnVect::applyTransform()
{
    // Pictures are in device pixels (captures are taken so): at 100 % a picture pixel is a device pixel,
    // which is 1/ratio of a logical one.
    m_appliedRatio = devicePixelRatioF();
    // For example, zoom 100 at ratio 2 gives a scale of 0.5 logical pixels per picture pixel,
    // which is one device pixel.
    const qreal scale = m_zoom / 100.0 / m_appliedRatio;
    setTransform(QTransform::fromScale(scale, scale));
}

double TImageEnVect::IdealZoom() const
{
    // A picture that cannot be decoded is fitted by its placeholder's size rather than by its
    // layers.
    const QRectF area = m_picture->isUndecodable() ? QRectF(QPointF(), PictureSceneItem::placeholderSize())
                                                   : QRectF(m_picture->layersRect());
    if (area.isEmpty())
        return 100.0;
    // The room is taken in device pixels to match picture pixels: an 800×600 viewport at ratio 1.5
    // gives 1200×900; a 2400×900 picture then gives min(0.5, 1.0), so 50. The clamp keeps small
    // pictures from being enlarged past 100.
    const QSizeF room = QSizeF(viewport()->size()) * devicePixelRatioF();
    const double fit = 100.0 * std::min(room.width() / area.width(), room.height() / area.height());
    return std::clamp(fit, 1.0, 100.0);
}

QPointF TImageEnVect::mapToPicture(const QPoint &viewportPoint) const
{
    // Scene coordinates are picture pixels here; the way back rounds to a whole viewport pixel.
    return mapToScene(viewportPoint);
}

QPoint TImageEnVect::mapFromPicture(const QPointF &picturePoint) const
{
    return mapFromScene(picturePoint);
}

void TImageEnVect::Update()
{
    pictureChanged();
    viewport()->update();
}

QString TImageEnVect::UndecodableText()
{
    return PictureSceneItem::undecodableText();
}

void TImageEnVect::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // The ratio can change while the view is hidden, so it is checked again on showing.
    if (devicePixelRatioF() != m_appliedRatio)
        applyTransform();
}

bool TImageEnVect::viewportEvent(QEvent *event)
{
    // The window may have moved to a screen of another scale.
    if (event->type() == QEvent::Paint && devicePixelRatioF() != m_appliedRatio)
        applyTransform();
    return QGraphicsView::viewportEvent(event);
}

int TImageEnVect::objectAt(const QPointF &point) const
{
    // Searched from the end of the model's handle list, so the last entry wins where objects
    // overlap; the hit area grows by 2 picture pixels on each side so thin lines can be hit.
    const QList<int> handles = m_picture->objectHandles();
    for (auto it = handles.crbegin(); it != handles.crend(); ++it) {
        if (m_picture->object(*it).boundingRect().adjusted(-2, -2, 2, 2).contains(point))
            return *it;
    }
    return -1;
}

void TImageEnVect::showRubber(const QPainterPath &path)
{
    m_rubber->setPath(path);
    m_rubber->show();
}

void TImageEnVect::cancelGesture()
{
    m_gesture = Gesture::None;
    m_points.clear();
    m_rubber->hide();
}

bool TImageEnVect::startLayerGesture(const QPointF &point)
{
    // Returns whether a gesture started; the press handler does not use the result.
    if (m_picture->layerCount() == 0)
        return false;
    // The current layer's corner is tested before the move, so a press on it resizes even when
    // moving is on as well.
    if (layerCornerAt(point)) {
        const int current = m_picture->currentLayer();
        m_gesture = Gesture::ResizeLayer;
        m_gestureLayer = current;
        m_layerStartSize = m_picture->layer(current).shownSize();
        return true;
    }
    if (m_mouseInteract & miMoveLayers) {
        // Highest index first; the layer hit becomes the current one.
        for (int i = m_picture->layerCount() - 1; i >= 0; --i) {
            if (QRectF(m_picture->layer(i).rect()).contains(point)) {
                m_picture->setCurrentLayer(i);
                m_gesture = Gesture::MoveLayer;
                m_gestureLayer = i;
                m_layerStartPos = m_picture->layer(i).pos;
                return true;
            }
        }
    }
    return false;
}

void TImageEnVect::startObjectGesture(QMouseEvent *event, const QPointF &point)
{
    // Object selection is tested before the placing modes, so it wins when several bits are set.
    if (m_mouseInteractVt & miObjectSelect) {
        // The corner of a selected object resizes it; anywhere else on an object moves the selection.
        if (const int corner = objectCornerAt(point); corner >= 0) {
            m_gesture = Gesture::ResizeObject;
            m_movedObjects = {corner};
            m_movedOriginals = {m_picture->object(corner)};
            return;
        }
        const int hit = objectAt(point);
        // A press on empty space clears the selection and starts no gesture.
        if (hit < 0) {
            m_picture->unselectAllObjects();
            return;
        }
        // Pressing an object that is already selected keeps the selection, so the whole group
        // moves; Ctrl adds the object to the selection.
        if (!m_picture->selectedObjects().contains(hit)) {
            if (!(event->modifiers() & Qt::ControlModifier))
                m_picture->unselectAllObjects();
            m_picture->selectObject(hit);
        }
        m_gesture = Gesture::MoveObjects;
        // Originals are taken once, so each move applies the whole offset to them rather than
        // adding up small steps.
        m_movedObjects = m_picture->selectedObjects();
        m_movedOriginals.clear();
        for (int handle : m_movedObjects)
            m_movedOriginals.append(m_picture->object(handle));
        return;
    }
    if (m_mouseInteractVt & (miPutLine | miPutBox)) {
        // Line wins when both the line and the box bits are set; the geometry is taken at release.
        m_gesture = (m_mouseInteractVt & miPutLine) ? Gesture::PutLine : Gesture::PutBox;
        return;
    }
    if (m_mouseInteractVt & miPutPolyLine) {
        addPoint(Gesture::PolyLine, point);
        return;
    }
    if (m_mouseInteractVt & miPutText)
        openTextEditor(point, m_nextObject, m_picture->state());
}

void TImageEnVect::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = mapToPicture(event->position().toPoint());
    // A press outside the open text box places the text before the handlers and the modes see the
    // press.
    if (m_textEditor && !m_textEditor->sceneBoundingRect().contains(point))
        commitText();
    if (OnMouseDown)
        OnMouseDown(event, point);
    // Non-left presses, and any press on an empty or undecodable picture, go to the base class; a
    // right press also cancels the gesture.
    if (event->button() != Qt::LeftButton || m_picture->isEmpty() || m_picture->isUndecodable()) {
        if (event->button() == Qt::RightButton)
            cancelGesture();
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // A press that adds a point to a polygon keeps the start and the saved state from its first
    // point.
    if (m_gesture != Gesture::Polygon && m_gesture != Gesture::PolyLine) {
        m_gesture = Gesture::None;
        m_gestureStart = point;
        m_gestureBefore = m_picture->state();
    }

    // Vector modes are tested first; among the other modes the first bit set in this order wins.
    if (m_mouseInteractVt) {
        startObjectGesture(event, point);
    } else if (m_mouseInteract & miSelect) {
        m_gesture = Gesture::SelectRect;
    } else if (m_mouseInteract & miSelectLasso) {
        m_gesture = Gesture::Lasso;
        m_points = QPolygonF{point};
    } else if (m_mouseInteract & miSelectPolygon) {
        addPoint(Gesture::Polygon, point);
    } else if (m_mouseInteract & miSelectMagicWand) {
        if (OnMagicWand)
            OnMagicWand(point);
    } else if (m_mouseInteract & (miMoveLayers | miResizeLayers)) {
        startLayerGesture(point);
    }
    event->accept();
}

void TImageEnVect::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = mapToPicture(event->position().toPoint());
    if (OnMouseMove)
        OnMouseMove(event, point);
    // Read from buttons(), because a move event reports no single button.
    const bool held = event->buttons() & Qt::LeftButton;
    switch (m_gesture) {
    case Gesture::MoveLayer:
        // The index is checked against the layer count in case layers were removed during the
        // drag; the offset is rounded by toPoint.
        if (held && m_gestureLayer < m_picture->layerCount())
            m_picture->setLayerPos(m_gestureLayer, m_layerStartPos + (point - m_gestureStart).toPoint());
        break;
    case Gesture::ResizeLayer:
        if (held && m_gestureLayer < m_picture->layerCount()) {
            const QPointF grown = point - m_gestureStart;
            // A start size of 100×80 dragged by (-150, 10) gives a width of max(1, -50), which is
            // 1, and a height of 90; int() truncates toward zero.
            m_picture->setLayerSize(m_gestureLayer, QSize(std::max(1, m_layerStartSize.width() + int(grown.x())),
                                                          std::max(1, m_layerStartSize.height() + int(grown.y()))));
        }
        break;
    case Gesture::SelectRect:
    case Gesture::PutBox:
        if (held) {
            QPainterPath path;
            path.addRect(rectBetween(m_gestureStart, point));
            showRubber(path);
        }
        break;
    case Gesture::PutLine:
        if (held) {
            QPainterPath path(m_gestureStart);
            path.lineTo(point);
            showRubber(path);
        }
        break;
    case Gesture::Lasso:
        if (held) {
            m_points.append(point);
            QPainterPath path;
            path.addPolygon(m_points);
            showRubber(path);
        }
        break;
    case Gesture::Polygon:
    // Follows the pointer with no button held: the points drawn so far plus a segment to the
    // pointer.
    case Gesture::PolyLine: {
        QPainterPath path;
        path.addPolygon(m_points);
        path.lineTo(point);
        showRubber(path);
        break;
    }
    case Gesture::MoveObjects:
        if (held) {
            const QPointF offset = point - m_gestureStart;
            // Index i pairs each handle with its original; handles no longer in the model are
            // skipped.
            for (int i = 0; i < m_movedObjects.size(); ++i) {
                if (m_picture->hasObject(m_movedObjects.at(i)))
                    m_picture->replaceObject(m_movedObjects.at(i), m_movedOriginals.at(i).translated(offset));
            }
        }
        break;
    case Gesture::ResizeObject:
        if (held && m_picture->hasObject(m_movedObjects.first())) {
            const QRectF from = shapeBounds(m_movedOriginals.first());
            const QPointF grown = point - m_gestureStart;
            // The top-left corner stays fixed and the size grows by the drag offset: a 20×10 box
            // dragged by (5,5) becomes 25×15.
            const QSizeF size(from.width() + grown.x(), from.height() + grown.y());
            m_picture->replaceObject(m_movedObjects.first(),
                                     m_movedOriginals.first().resized(QRectF(from.topLeft(), size)));
        }
        break;
    case Gesture::None:
        // Over a resize handle the pointer says so.
        if ((m_mouseInteractVt & miObjectSelect) || (m_mouseInteract & miResizeLayers)) {
            const bool onCorner = ((m_mouseInteractVt & miObjectSelect) && objectCornerAt(point) >= 0)
                || layerCornerAt(point);
            viewport()->setCursor(onCorner ? QCursor(Qt::SizeFDiagCursor) : cursorOf(m_toolCursor));
        }
        break;
    }
    event->accept();
}

void TImageEnVect::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF point = mapToPicture(event->position().toPoint());
    if (OnMouseUp)
        OnMouseUp(event, point);
    // Only a left release ends a gesture; a right press has already cancelled it.
    if (event->button() == Qt::LeftButton)
        finishGesture(point);
    event->accept();
}

void TImageEnVect::finishGesture(const QPointF &point)
{
    // Copied first, because several cases call cancelGesture, which resets the gesture.
    const Gesture gesture = m_gesture;
    switch (gesture) {
    case Gesture::MoveLayer:
    case Gesture::ResizeLayer:
    case Gesture::MoveObjects:
    case Gesture::ResizeObject:
        m_gesture = Gesture::None;
        // Before and after are compared, so a click that moved nothing reports no edit.
        if (OnUserEdit && !samePictureContent(m_gestureBefore, m_picture->state()))
            OnUserEdit(m_gestureBefore);
        break;
    case Gesture::SelectRect: {
        cancelGesture();
        // The drag is widened to whole pixels and clipped to the layers; an empty result clears
        // the selection, so a plain click deselects.
        const QRect rect = rectBetween(m_gestureStart, point).toAlignedRect().intersected(m_picture->layersRect());
        if (rect.width() > 0 && rect.height() > 0)
            m_picture->setSelection(rect);
        else
            m_picture->deselect();
        break;
    }
    case Gesture::Lasso:
        selectPolygon();
        break;
    case Gesture::PutLine: {
        cancelGesture();
        // Drags shorter than MinObjectSize, such as a 1-pixel drag, place nothing.
        if (QLineF(m_gestureStart, point).length() < MinObjectSize)
            break;
        // Pen, brush and font come from the next-object style; only the kind and geometry are set
        // here.
        VectorObject line = m_nextObject;
        line.kind = VectorObject::Kind::Line;
        line.points = QPolygonF{m_gestureStart, point};
        placeObject(line);
        break;
    }
    case Gesture::PutBox: {
        cancelGesture();
        const QRectF rect = rectBetween(m_gestureStart, point);
        if (rect.width() < MinObjectSize || rect.height() < MinObjectSize)
            break;
        VectorObject box = m_nextObject;
        box.kind = VectorObject::Kind::Box;
        box.rect = rect;
        placeObject(box);
        break;
    }
    // Polygons and polylines stay open after a release; a double click ends them.
    case Gesture::Polygon:
    case Gesture::PolyLine:
    case Gesture::None:
        break;
    }
}

void TImageEnVect::addPoint(Gesture gesture, const QPointF &point)
{
    // Changing to a different gesture starts a fresh point list.
    if (m_gesture != gesture) {
        m_gesture = gesture;
        m_points.clear();
    }
    m_points.append(point);
    QPainterPath path;
    path.addPolygon(m_points);
    showRubber(path);
}

void TImageEnVect::selectPolygon()
{
    // Copied first, because cancelGesture clears m_points.
    const QPolygonF area = m_points;
    cancelGesture();
    // Fewer than three points enclose no area, so the selection is left as it is.
    if (area.size() < 3)
        return;
    QPainterPath path;
    path.addPolygon(area);
    path.closeSubpath();
    m_picture->setSelection(path);
}

void TImageEnVect::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a double click comes as this event alone: its point ends the polygon.
    if (m_gesture == Gesture::Polygon || m_gesture == Gesture::PolyLine) {
        const QPointF point = mapToPicture(event->position().toPoint());
        // The first press of the double click has already added a point; this one is added only
        // when it lies at least 1 picture pixel away from it.
        if (m_points.isEmpty() || QLineF(m_points.last(), point).length() >= 1.0)
            m_points.append(point);
    }
    if (m_gesture == Gesture::Polygon) {
        selectPolygon();
        event->accept();
        return;
    }
    // A double click on a text, while objects are selected by clicks, opens it for editing.
    if (m_gesture == Gesture::None && (m_mouseInteractVt & miObjectSelect) && !m_picture->isEmpty()) {
        const int hit = objectAt(mapToPicture(event->position().toPoint()));
        if (hit >= 0 && m_picture->object(hit).kind == VectorObject::Kind::Text) {
            editText(hit);
            event->accept();
            return;
        }
    }
    // A polyline needs at least two points; with fewer the points are discarded.
    if (m_gesture == Gesture::PolyLine) {
        const QPolygonF points = m_points;
        cancelGesture();
        if (points.size() >= 2) {
            VectorObject polyline = m_nextObject;
            polyline.kind = VectorObject::Kind::PolyLine;
            polyline.points = points;
            placeObject(polyline);
        }
        event->accept();
        return;
    }
    // In any other case the double click acts as one more press.
    mousePressEvent(event);
}

void TImageEnVect::keyPressEvent(QKeyEvent *event)
{
    // A text being typed takes every key, Enter (a new line) and Esc (the text placed) too: they are the
    // text box's, not the picture's.
    if (m_textEditor) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // The handler sees the key first; Esc cancels a gesture only when the handler has not consumed
    // it.
    if (OnKeyPress && OnKeyPress(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_gesture != Gesture::None) {
        cancelGesture();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void TImageEnVect::placeObject(VectorObject object)
{
    // The new object's handle and the state saved at the gesture's start go to OnNewObject.
    const int handle = m_picture->addObject(object);
    if (OnNewObject)
        OnNewObject(handle, m_gestureBefore);
}

void TImageEnVect::editText(int handle)
{
    // Any other open text is placed first; the "before" state is taken while the text is still in
    // the picture, so its removal and retyping count as one edit.
    commitText();
    const PictureState before = m_picture->state();
    const VectorObject text = m_picture->object(handle);
    // Typed over anew in its box; placing it puts it back, emptying it removes it.
    m_picture->removeObject(handle);
    openTextEditor(text.rect.normalized().topLeft(), text, before);
}

void TImageEnVect::openTextEditor(const QPointF &point, const VectorObject &style, const PictureState &before)
{
    // Committing first may change the model, so the caller's "before" is stored after it.
    commitText();
    m_gestureBefore = before;
    auto *editor = new TextEditorItem;
    editor->style = style;
    editor->setFont(style.font);
    editor->setDefaultTextColor(style.textColor);
    editor->document()->setDocumentMargin(0);
    editor->setPlainText(style.text);
    QTextCursor end = editor->textCursor();
    end.movePosition(QTextCursor::End);
    // The cursor goes to the end so typing continues an edited text.
    editor->setTextCursor(end);
    editor->setPos(point);
    editor->setZValue(4);
    editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    m_scene->addItem(editor);
    m_textEditor = editor;
    // The box calls this callback when its typing ends; commitText clears it again.
    editor->onDone = [this] { commitText(); };
    // Focus goes to the view and then to the item, so keys reach the editor; keyPressEvent passes
    // every key through while a box is open.
    setFocus();
    m_scene->setFocusItem(editor);
}

void TImageEnVect::commitText()
{
    if (!m_textEditor)
        return;
    // The member is cleared before anything else, so a nested call to commitText returns at once.
    TextEditorItem *editor = m_textEditor;
    m_textEditor = nullptr;
    editor->onDone = nullptr;
    const QString text = editor->toPlainText();
    // The text object's rect is the box as typed: its position and its bounding size.
    const QRectF area(editor->pos(), editor->boundingRect().size());
    VectorObject object = editor->style;
    m_scene->removeItem(editor);
    // Deleted later rather than at once, because this can run from the editor's own callback.
    editor->deleteLater();
    if (text.trimmed().isEmpty()) {
        // A text emptied while it was edited is gone, which is a change of its own.
        if (OnUserEdit && !samePictureContent(m_gestureBefore, m_picture->state()))
            OnUserEdit(m_gestureBefore);
        return;
    }
    object.kind = VectorObject::Kind::Text;
    object.text = text;
    object.rect = area;
    placeObject(object);
}
