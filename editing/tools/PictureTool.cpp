#include "editing/tools/PictureTool.h"

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"

void flattenForTool(ToolContext &context)
{
    context.view->commitText();
    context.picture->mergeAll();
    context.view->Update();
}
