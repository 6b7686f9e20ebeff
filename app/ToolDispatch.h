#pragma once

#include "editing/TOTState.h"
#include "store/uWinPublic.h"

#include <QString>

// The tool panel's buttons and its two spin edits, told apart by tag and sent to the capture list or to
// its current item. Written over any capture list with the capture list's operations (TCapture in the
// program, a fake in tests): the list gives CurItem(), CurImg(), ItemCount() and Busy(), and the item its
// State(), ClearEraser() and the editing operations.
namespace ToolDispatch {

constexpr int EraserTag = 18;
constexpr int LastTag = 25;

inline QString capturingWarning()
{
    return QStringLiteral("您正在抓取图片...");
}

// Runs the tool of `tag` (0 to 25). During a capture the learner is told to wait; while a batch runs, or
// without a current picture, nothing happens. A running eraser is ended before any other tool starts;
// the eraser's own button starts it again with `eraserWidth`.
template <class CaptureList>
void runTool(CaptureList &list, int tag, bool capturing, int eraserWidth, int fontSize)
{
    if (capturing) {
        ShowWarning(capturingWarning());
        return;
    }
    if (list.Busy() || list.ItemCount() == 0 || !list.CurImg() || tag < 0 || tag > LastTag)
        return;
    auto *item = list.CurItem();
    if (tag != EraserTag && item->State() == otEraser)
        item->ClearEraser();
    switch (tag) {
    case 0: list.HorizontalAll(); break;
    case 1: item->Horizontal(); break;
    case 2: item->HorizontalSingle(list.CurImg()); break;
    case 3: list.SetPiaoPaiParam(); break;
    case 4: list.PiaoBaiAll(); break;
    case 5: item->PiaoBai(); break;
    case 6: item->PiaoBaiSingle(list.CurImg()); break;
    case 7: item->PiaoBai_Sel(); break;
    case 8: item->PiaoBai_Sel_Inverse(); break;
    case 9: item->Crop(); break;
    case 10: item->Undo(); break;
    case 11: item->Redo(); break;
    case 12:
    case 13:
    case 14:
    case 15: item->Sel_Fill(tag); break;
    case 16: item->Sel_Copy(); break;
    case 17: item->Sel_Paste(); break;
    case EraserTag: item->Eraser(eraserWidth); break;
    case 19: item->Obj_Sel(); break;
    case 20: item->Obj_Del(); break;
    case 21: item->Draw_Ractangle(); break;
    case 22: item->Draw_Line(); break;
    case 23: item->Draw_PolyLine(); break;
    case 24: item->Draw_Text(fontSize); break;
    case LastTag: item->OCR(); break;
    }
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
