#pragma once

#include "editing/TOTState.h"

class PictureModel;
class TImageEnVect;

// What a tool works with: the item's current picture and its view, the blanking parameters read from the
// settings when the tool runs, and the item's running tool and copied object, which the tools change.
struct ToolContext
{
    TImageEnVect *view = nullptr;
    PictureModel *picture = nullptr;
    int winSize = 20; // "加重线条"
    int offset = 20;  // "清除噪点"
    TOTState &state;
    int &hobj; // the object made by the last copy; -1 when there is none
};

// One editing tool, as its button on the tool panel starts or applies it. A tool changes the picture only
// through its model, and every change that shows becomes exactly one undo step of the picture.
class PictureTool
{
public:
    virtual ~PictureTool() = default;
    // Runs the tool on the context's picture; the context has a view and a picture.
    virtual void apply(ToolContext &context) = 0;
};

// Flattens the context's picture as every tool on pixels does first: a text being typed is placed, then
// objects are drawn in, the selection dropped and the layers merged.
void flattenForTool(ToolContext &context);
