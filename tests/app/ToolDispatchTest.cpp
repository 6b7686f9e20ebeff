// The tool panel's dispatch: which operation of the capture list or of the current item each tag runs,
// and when nothing runs, on a fake capture list and item that write down what they are asked.

#include "ScriptedPrompts.h"

#include "app/ToolDispatch.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct FakePicture {
};

class FakeItem
{
public:
    explicit FakeItem(QStringList &calls)
        : m_calls(calls)
    {
    }
    TOTState State() const { return state; }
    void ClearEraser()
    {
        m_calls << QStringLiteral("ClearEraser");
        state = otNone;
    }
    void Horizontal() { m_calls << QStringLiteral("Horizontal"); }
    void HorizontalSingle(FakePicture *p) { m_calls << QStringLiteral("HorizontalSingle(%1)").arg(name(p)); }
    void PiaoBai() { m_calls << QStringLiteral("PiaoBai"); }
    void PiaoBaiSingle(FakePicture *p) { m_calls << QStringLiteral("PiaoBaiSingle(%1)").arg(name(p)); }
    void PiaoBai_Sel() { m_calls << QStringLiteral("PiaoBai_Sel"); }
    void PiaoBai_Sel_Inverse() { m_calls << QStringLiteral("PiaoBai_Sel_Inverse"); }
    void Crop() { m_calls << QStringLiteral("Crop"); }
    void Undo() { m_calls << QStringLiteral("Undo"); }
    void Redo() { m_calls << QStringLiteral("Redo"); }
    void Sel_Fill(qint8 tag) { m_calls << QStringLiteral("Sel_Fill(%1)").arg(tag); }
    void Sel_Copy() { m_calls << QStringLiteral("Sel_Copy"); }
    void Sel_Paste() { m_calls << QStringLiteral("Sel_Paste"); }
    void Eraser(int width)
    {
        m_calls << QStringLiteral("Eraser(%1)").arg(width);
        state = otEraser;
    }
    void Obj_Sel() { m_calls << QStringLiteral("Obj_Sel"); }
    void Obj_Del() { m_calls << QStringLiteral("Obj_Del"); }
    void Draw_Ractangle() { m_calls << QStringLiteral("Draw_Ractangle"); }
    void Draw_Line() { m_calls << QStringLiteral("Draw_Line"); }
    void Draw_PolyLine() { m_calls << QStringLiteral("Draw_PolyLine"); }
    void Draw_Text(int size) { m_calls << QStringLiteral("Draw_Text(%1)").arg(size); }
    void OCR() { m_calls << QStringLiteral("OCR"); }

    FakePicture current;
    TOTState state = otNone;

private:
    QString name(FakePicture *p) const { return p == &current ? QStringLiteral("current") : QStringLiteral("other"); }
    QStringList &m_calls;
};

class FakeCaptureList
{
public:
    FakeItem *CurItem() { return items > 0 ? &item : nullptr; }
    FakePicture *CurImg() { return items > 0 && hasPicture ? &item.current : nullptr; }
    int ItemCount() const { return items; }
    bool Busy() const { return busy; }
    void HorizontalAll() { calls << QStringLiteral("HorizontalAll"); }
    void PiaoBaiAll() { calls << QStringLiteral("PiaoBaiAll"); }
    void SetPiaoPaiParam() { calls << QStringLiteral("SetPiaoPaiParam"); }

    QStringList calls;
    FakeItem item{calls};
    int items = 1;
    bool hasPicture = true;
    bool busy = false;
};

constexpr int EraserWidth = 7;
constexpr int FontSize = 24;

} // namespace

TEST(ToolDispatch, EachTagRunsItsOperationOnTheListOrTheCurrentItem)
{
    const QStringList expected = {
        "HorizontalAll", "Horizontal", "HorizontalSingle(current)", "SetPiaoPaiParam", "PiaoBaiAll", "PiaoBai",
        "PiaoBaiSingle(current)", "PiaoBai_Sel", "PiaoBai_Sel_Inverse", "Crop", "Undo", "Redo", "Sel_Fill(12)",
        "Sel_Fill(13)", "Sel_Fill(14)", "Sel_Fill(15)", "Sel_Copy", "Sel_Paste", "Eraser(7)", "Obj_Sel", "Obj_Del",
        "Draw_Ractangle", "Draw_Line", "Draw_PolyLine", "Draw_Text(24)", "OCR",
    };
    ASSERT_EQ(expected.size(), ToolDispatch::LastTag + 1);
    ScriptedPrompts prompts;
    for (int tag = 0; tag <= ToolDispatch::LastTag; ++tag) {
        FakeCaptureList list;
        ToolDispatch::runTool(list, tag, false, EraserWidth, FontSize);
        EXPECT_EQ(list.calls, QStringList{expected[tag]}) << tag;
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST(ToolDispatch, WhenNothingRunsAndHowARunningEraserEnds)
{
    const struct {
        const char *what;
        bool capturing;
        bool busy;
        int items;
        bool hasPicture;
        TOTState state;
        int tag;
        QStringList calls;
        bool warned;
    } cases[] = {
        {"during a capture every tool refuses with a warning", true, false, 1, true, otNone, 5, {}, true},
        {"during a capture, even without an item", true, false, 0, false, otNone, 0, {}, true},
        {"a batch is running", false, true, 1, true, otNone, 5, {}, false},
        {"no item tab", false, false, 0, false, otNone, 0, {}, false},
        {"an item without a picture, even for the tools over all items", false, false, 1, false, otNone, 3, {}, false},
        {"a tag beyond the panel", false, false, 1, true, otEraser, 26, {}, false},
        {"a negative tag", false, false, 1, true, otNone, -1, {}, false},
        {"the eraser ends before another tool", false, false, 1, true, otEraser, 5, {"ClearEraser", "PiaoBai"}, false},
        {"the eraser ends before a tool over all items", false, false, 1, true, otEraser, 0,
         {"ClearEraser", "HorizontalAll"}, false},
        {"the eraser's own button starts it again", false, false, 1, true, otEraser, 18, {"Eraser(7)"}, false},
        {"another running tool is left to the item", false, false, 1, true, otSel_Crop, 9, {"Crop"}, false},
    };
    for (const auto &c : cases) {
        ScriptedPrompts prompts;
        FakeCaptureList list;
        list.busy = c.busy;
        list.items = c.items;
        list.hasPicture = c.hasPicture;
        list.item.state = c.state;
        ToolDispatch::runTool(list, c.tag, c.capturing, EraserWidth, FontSize);
        EXPECT_EQ(list.calls, c.calls) << c.what;
        ASSERT_EQ(prompts.shown.size(), c.warned ? 1 : 0) << c.what;
        if (c.warned) {
            EXPECT_EQ(prompts.shown[0].text, QStringLiteral("您正在抓取图片...")) << c.what;
            EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Warning) << c.what;
        }
    }
}

TEST(ToolDispatch, TheSpinEditsStartTheirToolsOnlyOnAPicture)
{
    const struct {
        const char *what;
        bool eraserSpin;
        int items;
        bool hasPicture;
        bool busy;
        TOTState state;
        QStringList calls;
    } cases[] = {
        {"a new diameter starts the eraser", true, 1, true, false, otNone, {"Eraser(40)"}},
        {"a new diameter restarts a running eraser", true, 1, true, false, otEraser, {"Eraser(40)"}},
        {"a new diameter without a picture", true, 1, false, false, otNone, {}},
        {"a new diameter without an item", true, 0, false, false, otNone, {}},
        {"a new diameter while a batch runs", true, 1, true, true, otNone, {}},
        {"a new text size starts the text tool", false, 1, true, false, otNone, {"Draw_Text(40)"}},
        {"a new text size ends the eraser first", false, 1, true, false, otEraser, {"ClearEraser", "Draw_Text(40)"}},
        {"a new text size without a picture", false, 1, false, false, otEraser, {}},
    };
    for (const auto &c : cases) {
        FakeCaptureList list;
        list.items = c.items;
        list.hasPicture = c.hasPicture;
        list.busy = c.busy;
        list.item.state = c.state;
        if (c.eraserSpin)
            ToolDispatch::eraserWidthChanged(list, 40);
        else
            ToolDispatch::fontSizeChanged(list, 40);
        EXPECT_EQ(list.calls, c.calls) << c.what;
    }
}
