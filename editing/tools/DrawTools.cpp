#include "editing/tools/DrawTools.h"

#include "editing/PictureCommand.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "platform/ChineseFonts.h"
#include "platform/Prompts.h"
#include "store/uWinPublic.h"

#include <algorithm>
#include <cmath>

namespace {

void enterDrawing(ToolContext &context, TOTState state)
{
    context.view->commitText();
    if (context.state != state)
        context.picture->mergeLayers();
    context.state = state;
}

} // namespace

void DrawTool::apply(ToolContext &context)
{
    enterDrawing(context, otDraw);
    VectorObject &next = context.view->NextObject();
    next = VectorObject();
    switch (m_kind) {
    case Kind::Line:
    case Kind::PolyLine:
        next.pen = QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        next.brush = Qt::NoBrush;
        context.view->setToolCursor(m_kind == Kind::Line ? TImageEnVect::ToolCursor::Line
                                                         : TImageEnVect::ToolCursor::Polygon);
        context.view->setMouseInteractVt(m_kind == Kind::Line ? TImageEnVect::miPutLine : TImageEnVect::miPutPolyLine);
        break;
    case Kind::Board:
        next.pen = Qt::NoPen;
        next.brush = QBrush(Qt::white, Qt::SolidPattern);
        context.view->setToolCursor(TImageEnVect::ToolCursor::BoardOrText);
        context.view->setMouseInteract({});
        context.view->setMouseInteractVt(TImageEnVect::miPutBox);
        break;
    }
}

void TextTool::apply(ToolContext &context)
{
    enterDrawing(context, otText);
    VectorObject &next = context.view->NextObject();
    next = VectorObject();
    next.pen = Qt::NoPen;
    next.brush = QBrush(Qt::white, Qt::SolidPattern);
    QFont font(ChineseFonts::SongTi);
    font.setBold(true);
    // Points at 96 dots per inch, the way the size is meant on a picture.
    font.setPixelSize(std::max(1, int(std::lround(std::clamp(m_size, 1, 1000) * 4.0 / 3.0))));
    next.font = font;
    next.textColor = Qt::black;
    context.view->setToolCursor(TImageEnVect::ToolCursor::BoardOrText);
    context.view->setMouseInteract({});
    context.view->setMouseInteractVt(TImageEnVect::miPutText);
}

void SelectObjectsTool::apply(ToolContext &context)
{
    context.view->commitText();
    context.view->setMouseInteractVt(TImageEnVect::miObjectSelect);
}

void DeleteObjectsTool::apply(ToolContext &context)
{
    context.view->commitText();
    PictureModel *picture = context.picture;
    const QList<int> selected = picture->selectedObjects();
    if (selected.isEmpty() || AskYesNo(QStringLiteral("确定要删除当前所选吗？")) != Prompts::IdYes)
        return;
    const PictureState before = picture->state();
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        picture->removeObject(*it);
    PictureCommand::record(picture, before, QStringLiteral("删除物件"));
    context.view->Update();
}

void objectPlaced(ToolContext &context, const PictureState &before)
{
    PictureCommand::record(context.picture, before, QStringLiteral("放置物件"));
    if (context.state == otText)
        context.view->setMouseInteractVt(TImageEnVect::miObjectSelect);
}
