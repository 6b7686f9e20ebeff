#pragma once

#include "editing/tools/PictureTool.h"

// "拷    贝": the selected pixels become a picture object lying exactly over the selection (transparent
// outside its shape), remembered as the copy. Without a selection: "请使用自由选取等工具选取一部分先！".
class CopyTool : public PictureTool
{
public:
    void apply(ToolContext &context) override;
};

// "粘    贴": selects the copy so that the learner can drag it to its place; a copy is pasted once.
// Without a copy, or when it is gone: "请拷贝先!".
class PasteTool : public PictureTool
{
public:
    void apply(ToolContext &context) override;
};
