#pragma once

#include "editing/tools/PictureTool.h"

// Straightening ("水平") and blanking out ("漂白"): the tools that turn a whole captured page into a level,
// clean black-and-white one, or only a part of it.

// Levels the picture's lines of text: flattens it and turns and crops it by the lean found. A picture
// that is level already, or in which no lines of text can be found, stays as it is, layers and all.
class StraightenTool : public PictureTool
{
public:
    void apply(ToolContext &context) override;
};

// Blanks out the whole picture, flattened first.
class BlankOutTool : public PictureTool
{
public:
    void apply(ToolContext &context) override;
};

// Blanks out only the selected rectangle ("漂白选区"), or with `inverse` everything but the selected area
// ("漂白反选"). Two steps: without a selection it flattens the picture and waits for a rectangle; with a
// selection, while its own state runs, it applies. In another tool's state a selection is left alone.
class BlankSelectionTool : public PictureTool
{
public:
    explicit BlankSelectionTool(bool inverse)
        : m_inverse(inverse)
    {
    }
    void apply(ToolContext &context) override;

private:
    bool m_inverse;
};
