#pragma once

#include "components/widgets/TcxImageList.h"
#include "editing/TOTState.h"
#include "editing/tools/ToolTag.h"
#include "store/uWinPublic.h"

#include <QString>

#include <type_traits>
#include <utility>

// The tool panel's buttons and its two spin edits, told apart by tag and sent to the capture list or to
// its current item. Written over any capture list with the capture list's operations (TCapture in the
// program, a fake in tests): the list gives CurItem(), CurImg(), ItemCount() and Busy(), and the item its
// State(), ClearEraser() and the editing operations.
namespace ToolDispatch {

constexpr int EraserTag = int(ToolTag::Eraser);
constexpr int LastTag = ToolCount - 1;

inline QString capturingWarning()
{
    return QStringLiteral("您正在抓取图片...");
}

// What a tool runs with besides the capture list: its own tag and the values of the panel's spin edits.
struct ToolInput {
    int tag;
    int eraserWidth;
    int fontSize;
};

template <class CaptureList>
using ItemOf = std::remove_pointer_t<decltype(std::declval<CaptureList &>().CurItem())>;

// One tool of the panel: its button (object name, caption, picture, and the panel's line it stands on,
// counted from the top; buttons of one line stand in the order of their tags) and what it runs on the
// capture list and its current item.
template <class CaptureList>
struct Tool {
    ToolTag tag;
    const char *name;
    const char *caption;
    TcxImageList::Glyph glyph;
    int line;
    void (*run)(CaptureList &list, ItemOf<CaptureList> &item, const ToolInput &input);
};

// The panel's tools, by tag. The captions of the fill, copy, paste and eraser keep four blanks between
// their two characters, so that they line up with the four-character captions around them.
template <class L, class I = ItemOf<L>>
inline constexpr Tool<L> Tools[ToolCount] = {
    {ToolTag::StraightenAll, "btnShuiPingAllItem", "水平所有项", TcxImageList::StraightenAll, 0,
     [](L &list, I &, const ToolInput &) { list.HorizontalAll(); }},
    {ToolTag::StraightenItem, "btnShuiPingCurItem", "水平当前项", TcxImageList::Straighten, 1,
     [](L &, I &item, const ToolInput &) { item.Horizontal(); }},
    {ToolTag::StraightenPicture, "btnShuiPingCurImg", "水平当前图", TcxImageList::Straighten, 0,
     [](L &list, I &item, const ToolInput &) { item.HorizontalSingle(list.CurImg()); }},
    {ToolTag::BlankSettings, "btnPiaoBai_Param", "漂白参数", TcxImageList::BlankSettings, 1,
     [](L &list, I &, const ToolInput &) { list.SetPiaoPaiParam(); }},
    {ToolTag::BlankAll, "btnPiaoBai", "漂白所有项", TcxImageList::Blank, 2,
     [](L &list, I &, const ToolInput &) { list.PiaoBaiAll(); }},
    {ToolTag::BlankItem, "btnPiaoBaiCurItem", "漂白当前项", TcxImageList::Blank, 2,
     [](L &, I &item, const ToolInput &) { item.PiaoBai(); }},
    {ToolTag::BlankPicture, "btnPiaoBaiCurImg", "漂白当前图", TcxImageList::Blank, 3,
     [](L &list, I &item, const ToolInput &) { item.PiaoBaiSingle(list.CurImg()); }},
    {ToolTag::BlankSelection, "btnPiaoBai_Sel_Inverse", "漂白选区", TcxImageList::BlankSelection, 3,
     [](L &, I &item, const ToolInput &) { item.PiaoBai_Sel(); }},
    {ToolTag::BlankInverse, "btnPiaoBai_Cur", "漂白反选", TcxImageList::BlankInverse, 4,
     [](L &, I &item, const ToolInput &) { item.PiaoBai_Sel_Inverse(); }},
    {ToolTag::Crop, "btnCrop", "裁剪", TcxImageList::Crop, 5, [](L &, I &item, const ToolInput &) { item.Crop(); }},
    {ToolTag::Undo, "btnUndo", "撤销", TcxImageList::Undo, 5, [](L &, I &item, const ToolInput &) { item.Undo(); }},
    {ToolTag::Redo, "btnRedo", "重做", TcxImageList::Redo, 5, [](L &, I &item, const ToolInput &) { item.Redo(); }},
    {ToolTag::SelectLasso, "btnSel_Lasso", "自由选取", TcxImageList::Lasso, 6,
     [](L &, I &item, const ToolInput &input) { item.Sel_Fill(input.tag); }},
    {ToolTag::SelectPolygon, "btnSel_Polygon", "逐点选取", TcxImageList::Polygon, 6,
     [](L &, I &item, const ToolInput &input) { item.Sel_Fill(input.tag); }},
    {ToolTag::SelectMagicWand, "btnSel_Magic", "魔棒选取", TcxImageList::MagicWand, 7,
     [](L &, I &item, const ToolInput &input) { item.Sel_Fill(input.tag); }},
    {ToolTag::Fill, "btnFill", "填    充", TcxImageList::Fill, 7,
     [](L &, I &item, const ToolInput &input) { item.Sel_Fill(input.tag); }},
    {ToolTag::Copy, "btnCopySel", "拷    贝", TcxImageList::Copy, 8,
     [](L &, I &item, const ToolInput &) { item.Sel_Copy(); }},
    {ToolTag::Paste, "btnPasteSel", "粘    贴", TcxImageList::Paste, 8,
     [](L &, I &item, const ToolInput &) { item.Sel_Paste(); }},
    {ToolTag::Eraser, "btnRubber", "橡    皮", TcxImageList::Eraser, 9,
     [](L &, I &item, const ToolInput &input) { item.Eraser(input.eraserWidth); }},
    {ToolTag::SelectObjects, "btnSelect_Obj", "选取物件", TcxImageList::SelectObject, 10,
     [](L &, I &item, const ToolInput &) { item.Obj_Sel(); }},
    {ToolTag::DeleteObjects, "btnDel_Obj", "删除物件", TcxImageList::DeleteObject, 10,
     [](L &, I &item, const ToolInput &) { item.Obj_Del(); }},
    {ToolTag::Board, "btnDangBan", "挡板", TcxImageList::Board, 11,
     [](L &, I &item, const ToolInput &) { item.Draw_Ractangle(); }},
    {ToolTag::Line, "btnLine", "直线", TcxImageList::Line, 11,
     [](L &, I &item, const ToolInput &) { item.Draw_Line(); }},
    {ToolTag::PolyLine, "btnPolyLine", "折线", TcxImageList::PolyLine, 11,
     [](L &, I &item, const ToolInput &) { item.Draw_PolyLine(); }},
    {ToolTag::Text, "btnText_Single", "插入文字", TcxImageList::Text, 12,
     [](L &, I &item, const ToolInput &input) { item.Draw_Text(input.fontSize); }},
    {ToolTag::Recognise, "btnOCR", "文字识别", TcxImageList::Recognise, 4,
     [](L &, I &item, const ToolInput &) { item.OCR(); }},
};

template <class CaptureList>
constexpr bool inTagOrder()
{
    for (int tag = 0; tag < ToolCount; ++tag) {
        if (int(Tools<CaptureList>[tag].tag) != tag)
            return false;
    }
    return true;
}

// Runs the tool of `tag` (0 to 25). During a capture the learner is told to wait; while a batch runs, or
// without a current picture, nothing happens. A running eraser is ended before any other tool starts;
// the eraser's own button starts it again with `eraserWidth`.
template <class CaptureList>
void runTool(CaptureList &list, int tag, bool capturing, int eraserWidth, int fontSize)
{
    static_assert(inTagOrder<CaptureList>(), "the tools stand in the order of their tags");
    if (capturing) {
        ShowWarning(capturingWarning());
        return;
    }
    if (list.Busy() || list.ItemCount() == 0 || !list.CurImg() || tag < 0 || tag > LastTag)
        return;
    auto *item = list.CurItem();
    if (tag != EraserTag && item->State() == otEraser)
        item->ClearEraser();
    Tools<CaptureList>[tag].run(list, *item, ToolInput{tag, eraserWidth, fontSize});
}

// A new eraser diameter starts the eraser with it, when there is a current picture.
template <class CaptureList>
void eraserWidthChanged(CaptureList &list, int width)
{
    if (!list.Busy() && list.CurImg())
        list.CurItem()->Eraser(width);
}

// A new text size ends a running eraser and starts the text tool with it, when there is a current picture.
template <class CaptureList>
void fontSizeChanged(CaptureList &list, int size)
{
    if (list.Busy() || !list.CurImg())
        return;
    auto *item = list.CurItem();
    if (item->State() == otEraser)
        item->ClearEraser();
    item->Draw_Text(size);
}

} // namespace ToolDispatch
