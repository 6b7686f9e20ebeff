#include "editing/tools/PictureTool.h"

#include "components/widgets/PictureModel.h"
#include "components/widgets/TImageEnVect.h"

void flattenForTool(ToolContext &context)
{
    context.view->commitText();
    context.picture->mergeAll();
    context.view->Update();
}
