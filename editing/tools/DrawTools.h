#pragma once

#include "editing/tools/PictureTool.h"

struct PictureState;

// The vector objects over a picture: white boards that cover what lies under them, lines, polylines and
// texts, and selecting and deleting them. Starting a drawing tool merges the picture's layers but keeps
// the objects movable; each object placed is one undo step.

class DrawTool : public PictureTool
{
public:
    enum class Kind { Line, PolyLine, Board };
    explicit DrawTool(Kind kind)
        : m_kind(kind)
    {
    }
    void apply(ToolContext &context) override;

private:
    Kind m_kind;
};

// "插入文字": a click opens a text box in 宋体 bold of `size` points, on white.
class TextTool : public PictureTool
{
public:
    explicit TextTool(int size)
        : m_size(size)
    {
    }
    void apply(ToolContext &context) override;

private:
    int m_size;
};

// "选取物件": clicks select objects, drags move them.
class SelectObjectsTool : public PictureTool
{
public:
    void apply(ToolContext &context) override;
};

// "删除物件": after "确定要删除当前所选吗？" is answered Yes, the selected objects go, in one undo step.
class DeleteObjectsTool : public PictureTool
{
public:
    void apply(ToolContext &context) override;
};

// After the learner has placed an object: one undo step; after a text, clicks select objects until the
// text tool is chosen again.
void objectPlaced(ToolContext &context, const PictureState &before);
