#include "editing/tools/HistoryTools.h"

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"

#include <QUndoStack>

void UndoTool::apply(ToolContext &context)
{
    // A text still being typed is placed first, so that it is the step that goes.
    context.view->commitText();
    QUndoStack *steps = context.picture->undoStack();
    if (m_redo)
        steps->redo();
    else
        steps->undo();
    context.view->Update();
}
