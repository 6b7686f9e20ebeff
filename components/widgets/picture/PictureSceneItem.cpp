#include "components/widgets/picture/PictureSceneItem.h"

#include "components/widgets/picture/PictureModel.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

PictureSceneItem::PictureSceneItem(PictureModel *picture)
    : m_picture(picture)
{
    m_bounds = computeBounds();
}

void PictureSceneItem::pictureChanged()
{
    const QRectF bounds = computeBounds();
    if (bounds != m_bounds) {
        prepareGeometryChange();
        m_bounds = bounds;
    }
    update();
}

void PictureSceneItem::setLayerFrame(bool frame, bool handle)
{
    if (m_layerFrame == frame && m_layerHandle == handle)
        return;
    m_layerFrame = frame;
    m_layerHandle = handle;
    update();
}

QRectF PictureSceneItem::computeBounds() const
{
    if (!m_picture)
        return QRectF();
    if (m_picture->isUndecodable())
        return QRectF(QPointF(), placeholderSize());
    QRectF bounds = m_picture->layersRect();
    for (int handle : m_picture->objectHandles())
        bounds = bounds.united(m_picture->object(handle).boundingRect());
    if (m_picture->hasSelection())
        bounds = bounds.united(m_picture->selection().boundingRect());
    // Room for the outlines drawn around selections and objects.
    return bounds.isEmpty() ? bounds : bounds.adjusted(-2, -2, 2, 2);
}

QString PictureSceneItem::undecodableText()
{
    return QStringLiteral("图片无法显示");
}

QRectF PictureSceneItem::boundingRect() const
{
    return m_bounds;
}

void PictureSceneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_picture)
        return;
    if (m_picture->isUndecodable()) {
        const QRectF area(QPointF(), placeholderSize());
        painter->fillRect(area, QColor(0xf0, 0xf0, 0xf0));
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0, Qt::DashLine));
        painter->drawRect(area.adjusted(0, 0, -1, -1));
        painter->setPen(QColor(0x40, 0x40, 0x40));
        painter->drawText(area, Qt::AlignCenter, undecodableText());
        return;
    }

    // What no layer covers is white, as merging the layers makes it, so the screen shows what is saved.
    if (m_picture->layerCount() > 1)
        painter->fillRect(m_picture->layersRect(), Qt::white);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PictureLayer &layer : m_picture->layers()) {
        if (layer.image.isNull())
            continue;
        if (layer.size.isEmpty() || layer.size == layer.image.size())
            painter->drawImage(layer.pos, layer.image);
        else
            painter->drawImage(layer.rect(), layer.image);
    }

    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QList<int> handles = m_picture->objectHandles();
    for (int handle : handles)
        m_picture->object(handle).paint(*painter);

    // Outlines stay one screen pixel wide at any zoom (cosmetic pens).
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    // Frames in the colour of selections, each with its resize handle: a square of a few screen pixels
    // inside the bottom-right corner, at any zoom.
    const QColor frameColour(0, 120, 215);
    const qreal handleSize = 6.0 / std::max(painter->worldTransform().m11(), 0.001);
    const auto drawFrame = [&](const QRectF &bounds, bool withHandle) {
        painter->setPen(QPen(frameColour, 0, Qt::DashLine));
        painter->drawRect(bounds);
        if (withHandle) {
            painter->fillRect(QRectF(bounds.bottomRight() - QPointF(handleSize, handleSize), QSizeF(handleSize, handleSize)),
                              frameColour);
        }
    };
    // Only layers over the base are dragged, so only theirs is framed.
    if (m_layerFrame && m_picture->currentLayer() >= 1)
        drawFrame(m_picture->layer(m_picture->currentLayer()).rect(), m_layerHandle);
    for (int handle : m_picture->selectedObjects())
        drawFrame(m_picture->object(handle).boundingRect(), true);
    if (m_picture->hasSelection()) {
        const QPainterPath outline = m_picture->selection();
        painter->setPen(QPen(Qt::white, 0, Qt::SolidLine));
        painter->drawPath(outline);
        painter->setPen(QPen(Qt::black, 0, Qt::DashLine));
        painter->drawPath(outline);
    }
}
