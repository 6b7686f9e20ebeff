#pragma once

#include "editing/tools/PictureTool.h"

// "撤销" and "重做": one step back or forward on the picture's own undo steps (20 at most).
class UndoTool : public PictureTool
{
public:
    explicit UndoTool(bool redo)
        : m_redo(redo)
    {
    }
    void apply(ToolContext &context) override;

private:
    bool m_redo;
};
