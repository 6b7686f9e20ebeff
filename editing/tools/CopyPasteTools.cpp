#include "editing/tools/CopyPasteTools.h"

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "editing/imageops/Edit.h"
#include "store/uWinPublic.h"

#include <QPainter>

void CopyTool::apply(ToolContext &context)
{
    PictureModel *picture = context.picture;
    if (!picture->hasSelection() || picture->layerCount() == 0) {
        ShowWarning(QStringLiteral("请使用自由选取等工具选取一部分先！"));
        return;
    }
    const QPoint origin = picture->layersRect().topLeft();
    const QPainterPath area = picture->selection();
    const QRect rect = area.boundingRect().toAlignedRect().intersected(picture->layersRect());
    if (rect.isEmpty()) {
        ShowWarning(QStringLiteral("请使用自由选取等工具选取一部分先！"));
        return;
    }
    const QImage pixels = ImageOps::crop(picture->flattened(false), rect.translated(-origin));
    QImage piece(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    piece.fill(Qt::transparent);
    {
        QPainter painter(&piece);
        painter.setClipPath(area.translated(-rect.topLeft()));
        painter.drawImage(0, 0, pixels);
    }
    VectorObject copy;
    copy.kind = VectorObject::Kind::Bitmap;
    copy.rect = QRectF(rect);
    copy.image = piece;
    // It lies exactly over what it copies: nothing shows until it is moved, which is the undo step.
    context.hobj = picture->addObject(copy);
}

void PasteTool::apply(ToolContext &context)
{
    PictureModel *picture = context.picture;
    if (context.hobj < 0 || !picture->hasObject(context.hobj)) {
        context.hobj = -1;
        ShowInfo(QStringLiteral("请拷贝先!"));
        return;
    }
    picture->deselect();
    context.view->setMouseInteractVt(TImageEnVect::miObjectSelect);
    picture->unselectAllObjects();
    picture->selectObject(context.hobj);
    context.view->Update();
    context.hobj = -1;
}
