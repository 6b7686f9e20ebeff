// The picture tools of the item editor as the learner drives them: the state each tool sets, the two-step
// selection tools with Enter, Esc and the right button, the eraser's brush, objects, copy and paste,
// messages, and one undo step per visible change.

#include "ChildRun.h"
#include "RenderedPages.h"
#include "ScriptedPrompts.h"

#include "editing/PictureCommand.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRzPageControl.h"
#include "editing/imageops/Threshold.h"
#include "editing/ufraCaptureItem.h"
#include "platform/Prompts.h"
#include "store/uIniOptions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Mi = TImageEnVect::MouseInteract;
using Vt = TImageEnVect::MouseInteractVt;
using Cursor = TImageEnVect::ToolCursor;

QImage filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

int countOf(const QImage &image, QRgb rgb)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (rgb & 0xffffff);
    return count;
}

class PictureToolsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The blanking parameters as the settings file gives them by default.
        ASSERT_NE(IniOptions, nullptr);
        m_savedOptions = *IniOptions;
        IniOptions->setConstPiaoBai_WinSize(20);
        IniOptions->setConstPiaoBai_Offset(20);
        frame.Init(QString());
        frame.resize(1000, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    // A picture tab holding `image`, the view at 100 % in its top-left corner.
    TImageEnVect *addPicture(const QImage &image)
    {
        TImageEnVect *view = frame.AddImg();
        view->Picture()->setImage(image);
        view->Update();
        QApplication::processEvents();
        return view;
    }
    PictureModel *picture() { return frame.CurImg()->Picture(); }
    QWidget *viewport() { return frame.CurImg()->viewport(); }
    QPoint at(const QPointF &picturePoint) { return frame.CurImg()->mapFromPicture(picturePoint); }

    void TearDown() override { *IniOptions = m_savedOptions; }

    // The pointer moved with the left button held.
    void moveHeld(const QPointF &to)
    {
        QMouseEvent move(QEvent::MouseMove, at(to), viewport()->mapToGlobal(at(to)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &move);
    }
    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, at(from));
        moveHeld((from + to) / 2);
        moveHeld(to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, at(to));
    }
    void click(const QPointF &point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(viewport(), button, {}, at(point));
    }
    // Sends a key to the current view; whether the view consumed it.
    bool key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(frame.CurImg(), &press);
        return press.isAccepted();
    }
    void select(const QRect &area) { picture()->setSelection(area); }

    ScriptedPrompts prompts;
    TfraCaptureItem frame;

private:
    TIniOptions m_savedOptions;
};

} // namespace

TEST_F(PictureToolsTest, EachToolSetsItsStateModeAndCursor)
{
    struct Case {
        const char *tool;
        std::function<void(TfraCaptureItem &)> run;
        TOTState state;
        Mi interact;
        Vt interactVt;
        Cursor cursor;
    } cases[] = {
        {"漂白选区", [](auto &f) { f.PiaoBai_Sel(); }, otSel_PiaoBai, TImageEnVect::miSelect, {}, Cursor::Default},
        {"漂白反选", [](auto &f) { f.PiaoBai_Sel_Inverse(); }, otSelInverse_PiaoBai, TImageEnVect::miSelect, {}, Cursor::Default},
        {"裁剪", [](auto &f) { f.Crop(); }, otSel_Crop, TImageEnVect::miSelect, {}, Cursor::Crop},
        {"自由选取", [](auto &f) { f.Sel_Fill(12); }, otSel_Fill, TImageEnVect::miSelectLasso, {}, Cursor::Lasso},
        {"逐点选取", [](auto &f) { f.Sel_Fill(13); }, otSel_Fill, TImageEnVect::miSelectPolygon, {}, Cursor::Polygon},
        {"魔棒选取", [](auto &f) { f.Sel_Fill(14); }, otSel_Fill, TImageEnVect::miSelectMagicWand, {}, Cursor::MagicWand},
        {"橡皮", [](auto &f) { f.Eraser(20); }, otEraser, {}, {}, Cursor::Eraser},
        {"直线", [](auto &f) { f.Draw_Line(); }, otDraw, {}, TImageEnVect::miPutLine, Cursor::Line},
        {"折线", [](auto &f) { f.Draw_PolyLine(); }, otDraw, {}, TImageEnVect::miPutPolyLine, Cursor::Polygon},
        {"挡板", [](auto &f) { f.Draw_Ractangle(); }, otDraw, {}, TImageEnVect::miPutBox, Cursor::BoardOrText},
        {"插入文字", [](auto &f) { f.Draw_Text(16); }, otText, {}, TImageEnVect::miPutText, Cursor::BoardOrText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        frame.setState(otNone);
        TImageEnVect *view = addPicture(filled({200, 150}, Qt::gray));
        view->setMouseInteract(TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);
        picture()->addLayer(filled({50, 50}, Qt::red), QPoint(10, 10));
        c.run(frame);
        EXPECT_EQ(frame.State(), c.state);
        EXPECT_EQ(view->mouseInteract(), c.interact);
        EXPECT_EQ(view->mouseInteractVt(), c.interactVt);
        EXPECT_EQ(view->toolCursor(), c.cursor);
        // Every tool flattens the capture layers; only the drawing tools keep objects movable.
        EXPECT_EQ(picture()->layerCount(), 1);
        EXPECT_EQ(view->brushVisible(), c.state == otEraser);
        EXPECT_EQ(picture()->undoStack()->count(), 0);
        frame.ClearEraser();
    }

    // "填    充" first keeps the way of selecting; the tools without a state of their own keep the state.
    frame.setState(otNone);
    addPicture(filled({200, 150}, Qt::gray));
    frame.Sel_Fill(14);
    frame.Sel_Fill(15);
    EXPECT_EQ(frame.CurImg()->mouseInteract(), Mi(TImageEnVect::miSelectMagicWand));
    for (const auto &run : std::initializer_list<std::function<void()>>{
             [&] { frame.Obj_Sel(); }, [&] { frame.Undo(); }, [&] { frame.Redo(); },
             [&] { frame.HorizontalSingle(frame.CurImg()); }, [&] { frame.PiaoBaiSingle(frame.CurImg()); }}) {
        run();
        EXPECT_EQ(frame.State(), otSel_Fill);
    }
}

// Each kind of tool shows a pointer of its own, none of them the plain cross of no tool.
TEST_F(PictureToolsTest, EveryKindOfToolHasAPointerOfItsOwn)
{
    TImageEnVect *view = addPicture(filled({50, 50}, Qt::gray));
    const Cursor kinds[] = {Cursor::Default, Cursor::Eraser, Cursor::Line, Cursor::Crop,
                            Cursor::MagicWand, Cursor::Lasso, Cursor::BoardOrText, Cursor::Polygon};
    QList<QCursor> shown;
    for (const Cursor kind : kinds) {
        view->setToolCursor(kind);
        shown.append(view->viewport()->cursor());
    }
    const auto same = [](const QCursor &a, const QCursor &b) {
        return a.shape() == b.shape() && (a.shape() != Qt::BitmapCursor || a.pixmap().toImage() == b.pixmap().toImage());
    };
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(same(shown.at(i), shown.at(j))) << i << " " << j;
    EXPECT_EQ(shown.first().shape(), Qt::CrossCursor);
}

TEST_F(PictureToolsTest, ASelectionIsAppliedOnlyByTheToolWhoseStateRuns)
{
    addPicture(RenderedPages::textPage({300, 200}, 0, 1));
    const QImage original = picture()->flattened();

    // A selection made while another tool's state runs is left alone by crop, fill and both blank tools.
    frame.setState(otSel_Fill);
    for (const auto &run : std::initializer_list<std::function<void()>>{
             [&] { frame.Crop(); }, [&] { frame.PiaoBai_Sel(); }, [&] { frame.PiaoBai_Sel_Inverse(); }}) {
        select(QRect(10, 10, 50, 40));
        run();
        EXPECT_EQ(picture()->flattened(), original);
        EXPECT_EQ(frame.State(), otSel_Fill);
    }
    frame.setState(otSel_Crop);
    frame.Sel_Fill(15);
    EXPECT_EQ(picture()->flattened(), original);

    // Crop, then crop again: each keeps its state, so the next rectangle is cropped at once.
    frame.setState(otNone);
    picture()->deselect();
    frame.Crop();
    drag(QPointF(20, 30), QPointF(220, 180));
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(picture()->layer(0).image.size(), QSize(200, 150));
    EXPECT_EQ(picture()->layer(0).image, original.copy(20, 30, 200, 150));
    EXPECT_EQ(frame.State(), otSel_Crop);
    select(QRect(0, 0, 50, 60));
    frame.Crop();
    EXPECT_EQ(picture()->layer(0).image.size(), QSize(50, 60));

    // A right click ends the tool but keeps the rectangle mode: a new rectangle and Enter change nothing,
    // and the key does not reach the view.
    click(QPointF(10, 10), Qt::RightButton);
    EXPECT_EQ(frame.State(), otNone);
    EXPECT_EQ(frame.CurImg()->mouseInteract(), Mi(TImageEnVect::miSelect));
    const QImage beforeEnter = picture()->flattened();
    drag(QPointF(5, 5), QPointF(30, 30));
    ASSERT_TRUE(picture()->hasSelection());
    EXPECT_TRUE(key(Qt::Key_Enter));
    EXPECT_EQ(picture()->flattened(), beforeEnter);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(picture()->hasSelection());
    EXPECT_FALSE(key(Qt::Key_Return)); // no selection: the key is the view's
}

TEST_F(PictureToolsTest, BlankingASelectionOrAroundIt)
{
    const QImage page = RenderedPages::textPage({300, 200}, 0, 2, RenderedPages::Lighting::Uneven);
    const QRect inside(40, 30, 120, 90);
    const auto changedOutside = [&](const QImage &result) {
        int changed = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                changed += !inside.contains(x, y) && result.pixel(x, y) != page.pixel(x, y);
        return changed;
    };

    addPicture(page);
    frame.PiaoBai_Sel();
    select(inside);
    frame.PiaoBai_Sel();
    QImage result = picture()->flattened();
    EXPECT_EQ(result.copy(inside), ImageOps::blankOut(page.copy(inside), 20, 20));
    EXPECT_EQ(changedOutside(result), 0);
    EXPECT_FALSE(picture()->hasSelection());

    addPicture(page);
    frame.PiaoBai_Sel_Inverse();
    select(inside);
    EXPECT_TRUE(key(Qt::Key_Return));
    result = picture()->flattened();
    EXPECT_EQ(result.copy(inside), page.copy(inside));
    const QImage whole = ImageOps::blankOut(page, 20, 20);
    EXPECT_EQ(result.copy(0, 150, 300, 50), whole.copy(0, 150, 300, 50));
}

TEST_F(PictureToolsTest, FillWandCopyPasteAndTheirMessages)
{
    QImage twoRegions = filled({120, 80}, Qt::black);
    for (int y = 0; y < 80; ++y)
        for (int x = 60; x < 64; ++x)
            twoRegions.setPixel(x, y, qRgb(255, 255, 255));
    addPicture(twoRegions);

    // "填    充" with no selection only flattens; after the wand a click selects a region, and the fill
    // turns just that region white.
    frame.Sel_Fill(15);
    EXPECT_EQ(picture()->flattened(), twoRegions);
    frame.Sel_Fill(14);
    click(QPointF(10, 10));
    ASSERT_TRUE(picture()->hasSelection());
    frame.Sel_Fill(15);
    const QImage wandFilled = picture()->flattened();
    EXPECT_EQ(countOf(wandFilled.copy(0, 0, 60, 80), 0xffffff), 60 * 80);
    EXPECT_EQ(countOf(wandFilled.copy(64, 0, 56, 80), 0x000000), 56 * 80);

    // A lasso drawn with the mouse; Enter fills only inside it.
    frame.Undo();
    frame.Sel_Fill(12);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, at(QPointF(70, 10)));
    for (const QPointF p : {QPointF(110, 10), QPointF(110, 70), QPointF(70, 70)})
        moveHeld(p);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(QPointF(70, 70)));
    EXPECT_TRUE(key(Qt::Key_Return));
    const QImage lassoFilled = picture()->flattened();
    EXPECT_EQ(lassoFilled.pixel(90, 40) & 0xffffff, 0xffffffu);
    EXPECT_EQ(lassoFilled.pixel(115, 40) & 0xffffff, 0u);
    EXPECT_EQ(lassoFilled.pixel(10, 40) & 0xffffff, 0u);

    // Copy without a selection, paste without a copy, a second paste of one copy, a paste after another
    // picture tab was shown.
    frame.Sel_Copy();
    frame.Sel_Paste();
    select(QRect(0, 0, 30, 30));
    frame.Sel_Copy();
    frame.Sel_Paste();
    frame.Sel_Paste();
    select(QRect(0, 0, 30, 30));
    frame.Sel_Copy();
    addPicture(twoRegions);
    frame.pcCaptureItemImgs->setCurrentIndex(0);
    frame.Sel_Paste();
    QStringList texts;
    for (const auto &shown : prompts.shown)
        texts << shown.title + QLatin1Char('|') + shown.text;
    EXPECT_EQ(texts, QStringList({QStringLiteral("提示|请使用自由选取等工具选取一部分先！"), QStringLiteral("提示|请拷贝先!"),
                                  QStringLiteral("提示|请拷贝先!"), QStringLiteral("提示|请拷贝先!")}));
    EXPECT_EQ(prompts.shown.at(0).icon, Prompts::Icon::Warning);
    EXPECT_EQ(prompts.shown.at(1).icon, Prompts::Icon::Information);
}

TEST_F(PictureToolsTest, PastedCopyIsDraggedToItsPlaceAndMergedThere)
{
    QImage image = filled({100, 60}, Qt::white);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            image.setPixel(x, y, qRgb(200, 0, 0));
    addPicture(image);
    select(QRect(5, 5, 10, 10));
    frame.Sel_Copy();
    frame.Sel_Paste();
    EXPECT_EQ(frame.CurImg()->mouseInteractVt(), Vt(TImageEnVect::miObjectSelect));
    drag(QPointF(10, 10), QPointF(70, 40));
    EXPECT_EQ(picture()->undoStack()->count(), 1);
    frame.ImgMergeAll();
    const QImage merged = picture()->flattened();
    EXPECT_EQ(merged.pixel(70, 40) & 0xffffff, 0xc80000u);
    EXPECT_EQ(merged.pixel(10, 10) & 0xffffff, 0xc80000u); // the original stays
    frame.Undo();
    EXPECT_EQ(picture()->flattened().pixel(70, 40) & 0xffffff, 0xffffffu);

    // A piece moved away: the copy lying over the selection outlasts the fill of its place, so pasting
    // it moves the piece and leaves white behind.
    addPicture(image);
    frame.Sel_Fill(15);
    select(QRect(5, 5, 10, 10));
    frame.Sel_Copy();
    frame.Sel_Fill(15);
    EXPECT_EQ(picture()->flattened().pixel(10, 10) & 0xffffff, 0xc80000u); // the copy still covers it
    frame.Sel_Paste();
    drag(QPointF(10, 10), QPointF(70, 40));
    frame.ImgMergeAll();
    const QImage moved = picture()->flattened();
    EXPECT_EQ(moved.pixel(70, 40) & 0xffffff, 0xc80000u);
    EXPECT_EQ(moved.pixel(10, 10) & 0xffffff, 0xffffffu);
    EXPECT_EQ(picture()->undoStack()->count(), 2);
    EXPECT_EQ(prompts.shown.size(), 0);
}

TEST_F(PictureToolsTest, EraserBrushFollowsThePointerAndIsNeverPartOfThePicture)
{
    addPicture(filled({300, 200}, Qt::black));
    frame.Eraser(20);
    QTest::mouseMove(viewport(), at(QPointF(100, 80)));
    EXPECT_TRUE(frame.CurImg()->brushVisible());
    EXPECT_EQ(frame.CurImg()->brushRect(), QRectF(90, 70, 20, 20));
    // The brush is on screen but in no copy of the picture: flattening, saving, recognising all see black.
    EXPECT_EQ(countOf(picture()->flattened(), 0xffffff), 0);
    frame.ImgMergeAll();
    EXPECT_EQ(countOf(picture()->flattened(), 0xffffff), 0);
    EXPECT_EQ(picture()->layerCount(), 1);

    // A new width replaces the disc at once.
    frame.Eraser(40);
    QTest::mouseMove(viewport(), at(QPointF(100, 80)));
    EXPECT_EQ(frame.CurImg()->brushRect(), QRectF(80, 60, 40, 40));

    // A stroke paints a continuous white band; each press is one undo step.
    frame.Eraser(20);
    drag(QPointF(20, 100), QPointF(200, 100));
    const QImage erased = picture()->flattened();
    for (int x = 20; x <= 200; x += 5)
        EXPECT_EQ(countOf(erased.copy(x, 92, 1, 16), 0xffffff), 16) << x;
    EXPECT_EQ(countOf(erased.copy(0, 0, 300, 85), 0xffffff), 0);
    drag(QPointF(20, 150), QPointF(60, 150));
    EXPECT_EQ(picture()->undoStack()->count(), 2);

    // A right click ends it: the disc goes.
    click(QPointF(50, 50), Qt::RightButton);
    EXPECT_FALSE(frame.CurImg()->brushVisible());
    EXPECT_EQ(frame.State(), otNone);
    EXPECT_EQ(frame.CurImg()->toolCursor(), Cursor::Default);

    // The main window ends the eraser before any other tool. After one that sets no state of its own
    // ("选取物件", "撤销") the state is still the eraser's, yet the pointer no longer shows the disc and
    // a drag no longer erases.
    frame.Eraser(20);
    frame.ClearEraser();
    frame.Obj_Sel();
    EXPECT_EQ(frame.State(), otEraser);
    const QImage beforeDrag = picture()->flattened();
    QTest::mouseMove(viewport(), at(QPointF(150, 50)));
    drag(QPointF(150, 50), QPointF(250, 60));
    EXPECT_FALSE(frame.CurImg()->brushVisible());
    EXPECT_EQ(frame.CurImg()->toolCursor(), Cursor::Default);
    EXPECT_EQ(picture()->flattened(), beforeDrag);
    EXPECT_EQ(picture()->undoStack()->count(), 2);

    // A running eraser goes along to another picture tab as if started there: that picture is flattened
    // and its capture layer no longer dragged, so a drag erases and moves nothing.
    frame.Eraser(20);
    TImageEnVect *second = addPicture(filled({300, 200}, Qt::black));
    picture()->addLayer(filled({100, 100}, Qt::black), QPoint(50, 50));
    second->setMouseInteract(TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);
    QTest::mouseMove(viewport(), at(QPointF(100, 100)));
    EXPECT_TRUE(second->brushVisible());
    EXPECT_EQ(picture()->layerCount(), 1);
    drag(QPointF(100, 100), QPointF(180, 100));
    EXPECT_EQ(countOf(picture()->flattened().copy(100, 95, 80, 10), 0xffffff), 800);
    EXPECT_EQ(picture()->layersRect(), QRect(0, 0, 300, 200));
}

TEST_F(PictureToolsTest, ObjectsBoardsLinesTextAndDeletion)
{
    addPicture(filled({300, 200}, Qt::black));
    frame.Draw_Ractangle();
    drag(QPointF(10, 10), QPointF(60, 40));
    drag(QPointF(100, 10), QPointF(150, 40));
    ASSERT_EQ(picture()->objectCount(), 2);
    // A board stays a movable object when the line tool is chosen; a line is placed by a drag.
    frame.Draw_Line();
    EXPECT_EQ(picture()->objectCount(), 2);
    drag(QPointF(10, 100), QPointF(200, 100));
    EXPECT_EQ(picture()->objectCount(), 3);
    // A polyline is placed point by point and ended by a double click.
    frame.Draw_PolyLine();
    click(QPointF(10, 150));
    click(QPointF(60, 180));
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(QPointF(120, 150)));
    ASSERT_EQ(picture()->objectCount(), 4);
    EXPECT_EQ(picture()->object(picture()->objectHandles().last()).points.size(), 3);
    EXPECT_EQ(picture()->undoStack()->count(), 4);

    // After one text the next click selects instead of opening another text box.
    frame.Draw_Text(16);
    click(QPointF(200, 150));
    ASSERT_TRUE(frame.CurImg()->isEditingText());
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("学习"));
    QApplication::sendEvent(frame.CurImg(), &typed);
    click(QPointF(290, 10));
    EXPECT_FALSE(frame.CurImg()->isEditingText());
    ASSERT_EQ(picture()->objectCount(), 5);
    const VectorObject text = picture()->object(picture()->objectHandles().last());
    EXPECT_EQ(text.text, QStringLiteral("学习"));
    EXPECT_TRUE(text.font.bold());
    EXPECT_EQ(text.font.pixelSize(), 21);
    EXPECT_EQ(frame.CurImg()->mouseInteractVt(), Vt(TImageEnVect::miObjectSelect));
    click(QPointF(250, 180));
    EXPECT_FALSE(frame.CurImg()->isEditingText());
    EXPECT_EQ(frame.State(), otText);

    // Two boards selected, one question, both gone in one step that undo brings back.
    frame.Obj_Sel();
    click(QPointF(30, 20));
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, at(QPointF(120, 20)));
    ASSERT_EQ(picture()->selectedObjects().size(), 2);
    prompts.yesNoAnswers = {Prompts::IdNo, Prompts::IdYes};
    frame.Obj_Del();
    EXPECT_EQ(picture()->objectCount(), 5);
    frame.Obj_Del();
    EXPECT_EQ(picture()->objectCount(), 3);
    EXPECT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown.last().text, QStringLiteral("确定要删除当前所选吗？"));
    frame.Undo();
    EXPECT_EQ(picture()->objectCount(), 5);

    // The boards are white over the black picture once flattened.
    const QImage flat = picture()->flattened();
    EXPECT_EQ(flat.pixel(30, 20) & 0xffffff, 0xffffffu);
    EXPECT_EQ(flat.pixel(80, 20) & 0xffffff, 0u);

    // A selection left from an earlier tool takes no key from a text being typed: Enter starts a new line
    // of the text, Esc places it; the selection stays.
    select(QRect(250, 100, 40, 40));
    frame.Draw_Text(16);
    click(QPointF(150, 60));
    ASSERT_TRUE(frame.CurImg()->isEditingText());
    for (const QString &line : {QStringLiteral("一"), QStringLiteral("二")}) {
        if (line != QStringLiteral("一")) {
            EXPECT_TRUE(key(Qt::Key_Return));
        }
        QKeyEvent typedLine(QEvent::KeyPress, 0, Qt::NoModifier, line);
        QApplication::sendEvent(frame.CurImg(), &typedLine);
    }
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(frame.CurImg()->isEditingText());
    EXPECT_EQ(picture()->object(picture()->objectHandles().last()).text, QStringLiteral("一\n二"));
    EXPECT_TRUE(picture()->hasSelection());
}

TEST_F(PictureToolsTest, SelectedObjectsResizeByTheirCornerAndTextsEditByADoubleClick)
{
    const auto type = [&](const QString &text) {
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(frame.CurImg(), &typed);
    };
    addPicture(filled({300, 200}, Qt::black));
    frame.Draw_Ractangle();
    drag(QPointF(10, 10), QPointF(60, 40));
    frame.Draw_Line();
    drag(QPointF(100, 100), QPointF(200, 150));
    const QList<int> handles = picture()->objectHandles();
    ASSERT_EQ(handles.size(), 2);
    QUndoStack *steps = picture()->undoStack();
    ASSERT_EQ(steps->count(), 2);

    // The corner of a selected object resizes it: a board grows, a line stretches; each drag is one step.
    frame.Obj_Sel();
    click(QPointF(30, 20));
    drag(QPointF(60, 40), QPointF(90, 70));
    EXPECT_EQ(picture()->object(handles.at(0)).rect, QRectF(10, 10, 80, 60));
    click(QPointF(150, 125));
    const QPointF corner = picture()->object(handles.at(1)).boundingRect().bottomRight();
    drag(corner, corner + QPointF(100, -25));
    EXPECT_EQ(picture()->object(handles.at(1)).points, QPolygonF({QPointF(100, 100), QPointF(300, 125)}));
    EXPECT_EQ(steps->count(), 4);
    frame.Undo();
    frame.Undo();
    EXPECT_EQ(picture()->object(handles.at(0)).rect, QRectF(10, 10, 50, 30));

    // A double click opens a placed text for editing; it keeps its style, and the edit is one step.
    frame.Draw_Text(16);
    click(QPointF(150, 20));
    type(QStringLiteral("学习"));
    click(QPointF(290, 190));
    ASSERT_EQ(picture()->objectCount(), 3);
    const int placed = steps->count();
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(QPointF(155, 25)));
    ASSERT_TRUE(frame.CurImg()->isEditingText());
    type(QStringLiteral("！"));
    EXPECT_TRUE(key(Qt::Key_Escape));
    ASSERT_EQ(picture()->objectCount(), 3);
    const VectorObject edited = picture()->object(picture()->objectHandles().last());
    EXPECT_EQ(edited.text, QStringLiteral("学习！"));
    EXPECT_TRUE(edited.font.bold());
    EXPECT_EQ(edited.font.pixelSize(), 21);
    EXPECT_EQ(steps->count(), placed + 1);
    frame.Undo();
    EXPECT_EQ(picture()->object(picture()->objectHandles().last()).text, QStringLiteral("学习"));

    // A text emptied while it is edited goes, in one step.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(QPointF(155, 25)));
    ASSERT_TRUE(frame.CurImg()->isEditingText());
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Escape);
    EXPECT_EQ(picture()->objectCount(), 2);
    frame.Undo();
    EXPECT_EQ(picture()->objectCount(), 3);
}

TEST_F(PictureToolsTest, EveryToolIsOneUndoStepAndRedoable)
{
    struct Case {
        const char *tool;
        QImage picture;
        std::function<void(PictureToolsTest &)> act;
    };
    const QImage page = RenderedPages::textPage({640, 400}, 0, 3);
    const QImage tilted = RenderedPages::textPage({640, 400}, 3.0, 3);
    const Case cases[] = {
        {"水平当前图", tilted, [](auto &t) { t.frame.HorizontalSingle(t.frame.CurImg()); }},
        {"漂白当前图", page, [](auto &t) { t.frame.PiaoBaiSingle(t.frame.CurImg()); }},
        {"漂白选区", page, [](auto &t) { t.frame.PiaoBai_Sel(); t.select(QRect(10, 10, 100, 80)); t.frame.PiaoBai_Sel(); }},
        {"漂白反选", page, [](auto &t) { t.frame.PiaoBai_Sel_Inverse(); t.select(QRect(10, 10, 100, 80)); t.frame.PiaoBai_Sel_Inverse(); }},
        {"裁剪", page, [](auto &t) { t.frame.Crop(); t.select(QRect(10, 10, 100, 80)); t.frame.Crop(); }},
        {"填充", page, [](auto &t) { t.frame.Sel_Fill(15); t.select(QRect(10, 10, 100, 80)); t.frame.Sel_Fill(15); }},
        {"橡皮", page, [](auto &t) { t.frame.Eraser(9); t.drag(QPointF(30, 30), QPointF(300, 40)); }},
        {"挡板", page, [](auto &t) { t.frame.Draw_Ractangle(); t.drag(QPointF(30, 30), QPointF(300, 90)); }},
        {"直线", page, [](auto &t) { t.frame.Draw_Line(); t.drag(QPointF(30, 30), QPointF(300, 90)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        frame.setState(otNone);
        addPicture(c.picture);
        // A capture layer and a copy lying over the picture, as the learner leaves them.
        picture()->addLayer(filled({40, 30}, Qt::blue), QPoint(500, 300));
        const QImage beforeImage = picture()->flattened();
        c.act(*this);
        frame.ClearEraser();
        QUndoStack *steps = picture()->undoStack();
        ASSERT_EQ(steps->count(), 1);
        const QImage afterImage = picture()->flattened();
        EXPECT_NE(afterImage, beforeImage);
        frame.Undo();
        PictureCommand::waitForPacking();
        EXPECT_EQ(picture()->flattened(), beforeImage);
        frame.Redo();
        EXPECT_EQ(picture()->flattened(), afterImage);
        // A new change drops what could be redone.
        frame.Undo();
        frame.PiaoBaiSingle(frame.CurImg());
        EXPECT_FALSE(steps->canRedo());
        EXPECT_EQ(steps->count(), 1);
    }
}

TEST_F(PictureToolsTest, NoStepForNoChangeAndTwentyStepsAtMost)
{
    addPicture(RenderedPages::textPage({640, 400}, 0, 4));
    QUndoStack *steps = picture()->undoStack();
    frame.PiaoBaiSingle(frame.CurImg());
    // A stroke where the picture is white already changes nothing.
    frame.Eraser(5);
    drag(QPointF(5, 200), QPointF(30, 200));
    frame.Undo();
    ASSERT_EQ(steps->count(), 1);
    ASSERT_FALSE(steps->canUndo());
    picture()->setImage(filled({640, 400}, Qt::black));
    steps->clear();
    frame.HorizontalSingle(frame.CurImg()); // level already
    frame.Sel_Fill(15);
    frame.Sel_Fill(15); // no selection: only flattens
    frame.Draw_Line();
    frame.Draw_Line(); // choosing a tool is no change
    drag(QPointF(10, 10), QPointF(11, 10)); // too short to be a line
    EXPECT_EQ(steps->count(), 0);
    frame.Eraser(5);
    for (int i = 0; i < 25; ++i)
        drag(QPointF(10, 10 + i * 10), QPointF(100, 10 + i * 10));
    EXPECT_EQ(steps->count(), 20);
    const QImage last = picture()->flattened();
    // Steps are kept as differences to each other: all the way back, forward and back again.
    for (int i = 0; i < 25; ++i)
        frame.Undo();
    PictureCommand::waitForPacking();
    for (int i = 0; i < 25; ++i)
        frame.Redo();
    EXPECT_EQ(picture()->flattened(), last);
    for (int i = 0; i < 25; ++i)
        frame.Undo();
    PictureCommand::waitForPacking();
    // The oldest five strokes are beyond the limit and stay.
    EXPECT_EQ(countOf(picture()->flattened().copy(0, 58, 120, 4), 0xffffff), 0);
    EXPECT_GT(countOf(picture()->flattened().copy(0, 48, 120, 4), 0xffffff), 0);
}

// Pictures are in device pixels: at scale 2 a picture pixel is half a logical pixel, and the tools still
// hit the pixel under the pointer. Runs in a child process started with the display scale.
TEST_F(PictureToolsTest, PicturesShowOnePixelPerDevicePixelAtScaleTwo)
{
    if (!RunsAtDisplayScale(2))
        return;
    ASSERT_EQ(frame.devicePixelRatioF(), 2.0);
    addPicture(filled({400, 300}, Qt::black));
    TImageEnVect *view = frame.CurImg();
    EXPECT_EQ(view->mapFromPicture(QPointF(400, 300)) - view->mapFromPicture(QPointF(0, 0)), QPoint(200, 150));
    // The eraser paints where the pointer is, in picture pixels.
    frame.Eraser(10);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(100, 50));
    const QImage erased = picture()->flattened();
    EXPECT_EQ(erased.pixel(200, 100) & 0xffffff, 0xffffffu);
    EXPECT_EQ(erased.pixel(100, 50) & 0xffffff, 0u);
    // Fitting the picture counts device pixels too.
    view->resize(150, 120);
    EXPECT_NEAR(view->IdealZoom(), 100.0 * std::min(view->viewport()->width() * 2 / 400.0, view->viewport()->height() * 2 / 300.0), 0.01);
    EXPECT_LT(view->IdealZoom(), 100.0);
}
