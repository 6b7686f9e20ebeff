#pragma once

#include "editing/tools/PictureTool.h"
#include "editing/tools/ToolTag.h"

#include <QPointF>

// The tools that work on a selected area in two steps: without a selection they flatten the picture, set
// their state and a way of selecting; with a selection, while their own state runs, they apply to it.

// "裁剪": the picture becomes the selected rectangle.
class CropTool : public PictureTool
{
public:
    void apply(ToolContext &context) override;
};

// The selection tools and "填    充", by their tag: the lasso, point by point and the magic wand each set
// their way of selecting; any other tag (the fill itself, or Enter) keeps the way of selecting. Applied,
// the selected pixels turn white; objects over the picture, such as a copy of the selection, stay objects.
class FillTool : public PictureTool
{
public:
    explicit FillTool(int tag)
        : m_tag(tag)
    {
    }
    void apply(ToolContext &context) override;

private:
    int m_tag;
};

// The magic wand's click: selects the area of similar colour around the clicked pixel of the picture as
// it shows, layers merged.
void selectSimilarArea(ToolContext &context, const QPointF &point);
