#pragma once

// The editing tool that is running in an item editor; the main window reads it before it dispatches a tool.
enum TOTState {
    otNone = 0,
    otSel_PiaoBai = 1,
    otSelInverse_PiaoBai = 2,
    otSel_Crop = 3,
    otSel_Fill = 4,
    otEraser = 5,
    otText = 6,
    otDraw = 7,
};
