#include "editing/tools/SelectionTools.h"

#include "editing/PictureCommand.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/imageops/Edit.h"

void CropTool::apply(ToolContext &context)
{
    PictureModel *picture = context.picture;
    if (!picture->hasSelection()) {
        context.view->setToolCursor(TImageEnVect::ToolCursor::Crop);
        context.state = otSel_Crop;
        flattenForTool(context);
        context.view->setMouseInteract(TImageEnVect::miSelect);
        return;
    }
    if (context.state != otSel_Crop || picture->layerCount() == 0)
        return;
    const PictureState before = picture->state();
    const QRect area = picture->selection().boundingRect().toAlignedRect();
    const QImage cropped = ImageOps::crop(picture->flattened(), area.translated(-picture->layersRect().topLeft()));
    if (cropped.isNull()) {
        picture->deselect();
        return;
    }
    picture->setImage(cropped);
    PictureCommand::record(picture, before, QStringLiteral("裁剪"));
    context.view->Update();
}

void FillTool::apply(ToolContext &context)
{
    PictureModel *picture = context.picture;
    if (!picture->hasSelection()) {
        context.state = otSel_Fill;
        flattenForTool(context);
        switch (ToolTag(m_tag)) {
        case ToolTag::SelectLasso:
            context.view->setMouseInteract(TImageEnVect::miSelectLasso);
            context.view->setToolCursor(TImageEnVect::ToolCursor::Lasso);
            break;
        case ToolTag::SelectPolygon:
            context.view->setToolCursor(TImageEnVect::ToolCursor::Polygon);
            context.view->setMouseInteract(TImageEnVect::miSelectPolygon);
            break;
        case ToolTag::SelectMagicWand:
            context.view->setToolCursor(TImageEnVect::ToolCursor::MagicWand);
            context.view->setMouseInteract(TImageEnVect::miSelectMagicWand);
            break;
        default:
            break;
        }
        return;
    }
    if (context.state != otSel_Fill || picture->layerCount() == 0)
        return;
    const PictureState before = picture->state();
    const QPainterPath area = picture->selection().translated(-picture->layersRect().topLeft());
    // The picture's pixels alone: objects over it stay, so that a copy of the selection taken first can
    // still be pasted and moved away from the white left in its place.
    picture->deselect();
    picture->mergeLayers();
    picture->setLayerImage(0, ImageOps::fillWhite(picture->layer(0).image, area));
    PictureCommand::record(picture, before, QStringLiteral("填充"));
    context.view->Update();
}

void selectSimilarArea(ToolContext &context, const QPointF &point)
{
    PictureModel *picture = context.picture;
    const QRect area = picture->layersRect();
    const QPainterPath similar =
        ImageOps::similarArea(picture->flattened(false), (point - QPointF(area.topLeft())).toPoint());
    picture->setSelection(similar.translated(area.topLeft()));
}
