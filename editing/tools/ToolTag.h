#pragma once

// The picture tools of the tool panel by the tag of their button; the tag is the number a button hands to
// the dispatch, and the three ways of selecting of the fill tool are told apart by it.
enum class ToolTag {
    StraightenAll = 0,     // "水平所有项"
    StraightenItem = 1,    // "水平当前项"
    StraightenPicture = 2, // "水平当前图"
    BlankSettings = 3,     // "漂白参数"
    BlankAll = 4,          // "漂白所有项"
    BlankItem = 5,         // "漂白当前项"
    BlankPicture = 6,      // "漂白当前图"
    BlankSelection = 7,    // "漂白选区"
    BlankInverse = 8,      // "漂白反选"
    Crop = 9,              // "裁剪"
    Undo = 10,             // "撤销"
    Redo = 11,             // "重做"
    SelectLasso = 12,      // "自由选取"
    SelectPolygon = 13,    // "逐点选取"
    SelectMagicWand = 14,  // "魔棒选取"
    Fill = 15,             // "填    充"
    Copy = 16,             // "拷    贝"
    Paste = 17,            // "粘    贴"
    Eraser = 18,           // "橡    皮"
    SelectObjects = 19,    // "选取物件"
    DeleteObjects = 20,    // "删除物件"
    Board = 21,            // "挡板"
    Line = 22,             // "直线"
    PolyLine = 23,         // "折线"
    Text = 24,             // "插入文字"
    Recognise = 25,        // "文字识别"
};

constexpr int ToolCount = 26;
