#pragma once

#include "editing/tools/PictureTool.h"

#include "components/widgets/picture/PictureModel.h"

#include <QPointF>
#include <QPointer>

class QMouseEvent;

// "橡    皮": a white disc of `width` pixels (1..1000) follows the pointer, centred on it; a held left
// button paints white along the way. The disc is drawn over the view and is never part of the picture, so
// nothing that saves, previews, recognises or straightens the picture can meet it. Each stroke, from press
// to release, is one undo step. Shown another picture tab, it runs there as if started there.
class EraserTool : public PictureTool
{
public:
    void setWidth(int width);
    int width() const { return m_width; }

    // Flattens the picture and starts erasing on it, ending a running eraser first.
    void apply(ToolContext &context) override;
    // Ends erasing: the disc goes, and the mouse no longer erases until the tool is started again; the
    // item's state stays as it is.
    void clear(TImageEnVect *view);

    // The view's mouse, while the eraser runs.
    void mousePress(ToolContext &context, QMouseEvent *event, const QPointF &point);
    void mouseMove(ToolContext &context, QMouseEvent *event, const QPointF &point);
    void mouseRelease(ToolContext &context, QMouseEvent *event, const QPointF &point);

private:
    // Starts erasing on the context's picture, the disc centred on `centre`.
    void start(ToolContext &context, const QPointF &centre);
    void paint(PictureModel *picture, const QPointF &from, const QPointF &to);

    int m_width = 3;
    bool m_running = false;
    QPointer<TImageEnVect> m_brushView;
    QPointer<PictureModel> m_strokePicture;
    PictureState m_strokeBefore;
    QPointF m_last;
};
