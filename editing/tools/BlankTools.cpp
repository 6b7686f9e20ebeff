#include "editing/tools/BlankTools.h"

#include "editing/PictureCommand.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/imageops/Edit.h"
#include "editing/imageops/Straighten.h"
#include "editing/imageops/Threshold.h"

#include <QPainter>

void StraightenTool::apply(ToolContext &context)
{
    PictureModel *picture = context.picture;
    if (picture->layerCount() == 0)
        return;
    context.view->commitText();
    // Found on a flattened copy, so that a picture that is not turned keeps its layers and objects.
    const ImageOps::Straightened result = ImageOps::straighten(picture->flattened());
    if (!result.turned)
        return;
    const PictureState before = picture->state();
    picture->setImage(result.image);
    PictureCommand::record(picture, before, QStringLiteral("水平"));
    context.view->Update();
}

void BlankOutTool::apply(ToolContext &context)
{
    PictureModel *picture = context.picture;
    if (picture->layerCount() == 0)
        return;
    context.view->commitText();
    const PictureState before = picture->state();
    picture->setImage(ImageOps::blankOut(picture->flattened(), context.winSize, context.offset));
    PictureCommand::record(picture, before, QStringLiteral("漂白"));
    context.view->Update();
}

void BlankSelectionTool::apply(ToolContext &context)
{
    PictureModel *picture = context.picture;
    const TOTState own = m_inverse ? otSelInverse_PiaoBai : otSel_PiaoBai;
    if (!picture->hasSelection()) {
        context.state = own;
        flattenForTool(context);
        context.view->setMouseInteract(TImageEnVect::miSelect);
        return;
    }
    if (context.state != own || picture->layerCount() == 0)
        return;

    const PictureState before = picture->state();
    const QPainterPath area = picture->selection().translated(-picture->layersRect().topLeft());
    context.view->commitText();
    if (m_inverse) {
        // The selected area stays as it was, in its own shape, over the blanked-out picture.
        picture->mergeAll();
        const QImage flat = picture->layer(0).image;
        QImage result = ImageOps::blankOut(flat, context.winSize, context.offset);
        QPainter painter(&result);
        painter.setClipPath(area);
        painter.drawImage(0, 0, flat);
        painter.end();
        picture->setImage(result);
        context.hobj = -1;
    } else {
        // Only the rectangle of the layers is blanked out, its neighbourhoods cut at its edges; objects
        // (a copy made meanwhile, boards, lines) stay objects over it.
        picture->mergeLayers();
        const QImage flat = picture->layer(0).image;
        const QRect rect = area.boundingRect().toAlignedRect().intersected(flat.rect());
        QImage result = flat.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&result);
        painter.drawImage(rect.topLeft(),
                          ImageOps::blankOut(ImageOps::crop(flat, rect), context.winSize, context.offset));
        painter.end();
        picture->setLayerImage(0, result);
        picture->deselect();
    }
    PictureCommand::record(picture, before, m_inverse ? QStringLiteral("漂白反选") : QStringLiteral("漂白选区"));
    context.view->Update();
}
