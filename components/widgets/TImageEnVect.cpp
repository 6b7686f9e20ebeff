#include "components/widgets/TImageEnVect.h"

#include "components/widgets/PictureModel.h"
#include "components/widgets/PictureSceneItem.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

TImageEnVect::TImageEnVect(QWidget *parent)
    : QGraphicsView(parent)
    , m_picture(new PictureModel(this))
    , m_scene(new QGraphicsScene(this))
    , m_item(new PictureSceneItem(m_picture))
{
    m_scene->addItem(m_item);
    setScene(m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(m_picture->background());
    setCursor(Qt::CrossCursor);
    connect(m_picture, &PictureModel::changed, this, &TImageEnVect::pictureChanged);
    pictureChanged();
}

TImageEnVect::~TImageEnVect()
{
    // The scene goes before the model it draws; the item holds only a guarded pointer to it.
    setScene(nullptr);
}

bool TImageEnVect::IsEmpty() const
{
    return m_picture->isEmpty();
}

void TImageEnVect::setMouseInteract(MouseInteract interact)
{
    m_mouseInteract = interact;
    m_draggedLayer = -1;
}

void TImageEnVect::pictureChanged()
{
    setBackgroundBrush(m_picture->background());
    m_item->pictureChanged();
    // The scene covers the picture from its origin, so the picture does not jump when it shrinks or grows.
    const QRectF bounds = m_item->boundingRect();
    m_scene->setSceneRect(bounds.isEmpty() ? QRectF(0, 0, 1, 1) : bounds.united(QRectF(0, 0, 1, 1)));
}

void TImageEnVect::setZoom(double percent)
{
    m_zoom = std::clamp(percent, 1.0, 6400.0);
    setTransform(QTransform::fromScale(m_zoom / 100.0, m_zoom / 100.0));
}

double TImageEnVect::IdealZoom() const
{
    const QRectF area = m_picture->isUndecodable() ? QRectF(QPointF(), PictureSceneItem::placeholderSize())
                                                   : QRectF(m_picture->layersRect());
    if (area.isEmpty())
        return 100.0;
    const QSize room = viewport()->size();
    const double fit = 100.0 * std::min(room.width() / area.width(), room.height() / area.height());
    return std::clamp(fit, 1.0, 100.0);
}

QPointF TImageEnVect::mapToPicture(const QPoint &viewportPoint) const
{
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

void TImageEnVect::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (m_mouseInteract & miMoveLayers) && !m_picture->isEmpty()) {
        const QPointF point = mapToPicture(event->position().toPoint());
        for (int i = m_picture->layerCount() - 1; i >= 0; --i) {
            if (QRectF(m_picture->layer(i).rect()).contains(point)) {
                m_picture->setCurrentLayer(i);
                m_draggedLayer = i;
                m_dragStartLayerPos = m_picture->layer(i).pos;
                m_dragStartPoint = point;
                event->accept();
                return;
            }
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void TImageEnVect::mouseMoveEvent(QMouseEvent *event)
{
    if (m_draggedLayer >= 0 && m_draggedLayer < m_picture->layerCount() && (event->buttons() & Qt::LeftButton)) {
        const QPointF offset = mapToPicture(event->position().toPoint()) - m_dragStartPoint;
        m_picture->setLayerPos(m_draggedLayer, m_dragStartLayerPos + offset.toPoint());
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void TImageEnVect::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_draggedLayer >= 0 && event->button() == Qt::LeftButton) {
        m_draggedLayer = -1;
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}
