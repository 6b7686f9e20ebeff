#include "editing/tools/EraserTool.h"

#include "editing/PictureCommand.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/imageops/Edit.h"

#include <QMouseEvent>

#include <algorithm>

void EraserTool::setWidth(int width)
{
    m_width = std::clamp(width, 1, 1000);
}

void EraserTool::apply(ToolContext &context)
{
    // A new width replaces the disc where it is.
    const QPointF centre = context.view->brushVisible() ? context.view->brushRect().center() : QPointF(0, 0);
    if (context.state == otEraser)
        clear(m_brushView);
    start(context, centre);
}

void EraserTool::start(ToolContext &context, const QPointF &centre)
{
    flattenForTool(context);
    context.state = otEraser;
    context.view->setMouseInteractVt({});
    context.view->setMouseInteract({});
    context.view->setToolCursor(TImageEnVect::ToolCursor::Eraser);
    context.view->showBrush(m_width, centre);
    m_brushView = context.view;
    m_running = true;
}

void EraserTool::clear(TImageEnVect *view)
{
    for (TImageEnVect *each : {view, m_brushView.data()}) {
        if (!each)
            continue;
        each->hideBrush();
        each->setToolCursor(TImageEnVect::ToolCursor::Default);
    }
    m_brushView = nullptr;
    m_running = false;
}

void EraserTool::paint(PictureModel *picture, const QPointF &from, const QPointF &to)
{
    const int layer = picture->currentLayer();
    if (layer < 0)
        return;
    const QPointF origin = picture->layer(layer).pos;
    picture->paintLayer(layer, [&](QImage &image) {
        return ImageOps::eraseSegment(image, from - origin, to - origin, m_width);
    });
}

void EraserTool::mousePress(ToolContext &context, QMouseEvent *event, const QPointF &point)
{
    if (!m_running || event->button() != Qt::LeftButton || context.picture->layerCount() == 0)
        return;
    m_strokePicture = context.picture;
    m_strokeBefore = context.picture->state();
    m_last = point;
    paint(context.picture, point, point);
}

void EraserTool::mouseMove(ToolContext &context, QMouseEvent *event, const QPointF &point)
{
    if (!m_running)
        return;
    // The eraser goes along to whichever picture is current, as if started there: flattened, so that
    // no capture layer is dragged instead of erased.
    if (m_brushView != context.view) {
        if (m_brushView) {
            m_brushView->hideBrush();
            m_brushView->setToolCursor(TImageEnVect::ToolCursor::Default);
        }
        start(context, point);
    }
    context.view->moveBrush(point);
    if ((event->buttons() & Qt::LeftButton) && m_strokePicture == context.picture) {
        paint(context.picture, m_last, point);
        m_last = point;
    }
}

void EraserTool::mouseRelease(ToolContext &context, QMouseEvent *event, const QPointF &)
{
    if (event->button() != Qt::LeftButton || m_strokePicture != context.picture || !m_strokePicture)
        return;
    PictureCommand::record(m_strokePicture, m_strokeBefore, QStringLiteral("橡皮"));
    m_strokePicture = nullptr;
    m_strokeBefore = PictureState();
}
