// The capture list: captures from a fake source in the four modes, item tabs, opening and saving picture
// files, the batches over all items (with an item closed and input arriving while they run), and saving
// all items.

#include "ChildRun.h"
#include "ItemDatabaseFixture.h"
#include "RenderedPages.h"
#include "ScriptedChooser.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzTabSheet.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/CaptureSource.h"
#include "editing/imageops/Straighten.h"
#include "editing/imageops/Threshold.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/PictureCodec.h"
#include "platform/Prompts.h"
#include "store/uIniOptions.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QFile>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Hands out the pictures queued, one per capture, and counts how often it was asked.
class FakeCaptureSource : public CaptureSource
{
public:
    // Each call is counted, even when nothing is queued. An empty queue returns null, which stands
    // for a capture that was not completed.
    std::unique_ptr<QImage> CaptureSelection() override
    {
        ++asked;
        if (pictures.isEmpty())
            return nullptr;
        return std::make_unique<QImage>(pictures.takeFirst());
    }
    QList<QImage> pictures;
    int asked = 0;
};

QImage filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The pixel without its alpha byte, for comparing against 0xffffff.
QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xffffff;
}

// Replaces a file chooser of the capture list while it lives.
class CaptureListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps a copy of the options to restore in TearDown. The window size and offset of 20
        // used here are the same numbers the batch test passes to blankOut.
        m_savedOptions = *IniOptions;
        IniOptions->setConstPiaoBai_WinSize(20);
        IniOptions->setConstPiaoBai_Offset(20);
    }
    void TearDown() override { *IniOptions = m_savedOptions; }

    // Queues one picture and starts a capture in the given mode. If the mode does not ask the
    // source, the picture stays queued.
    void capture(int mode, const QImage &picture)
    {
        source.pictures.append(picture);
        list.CaptureBMP(mode);
    }
    // Requires a current picture, since CurImg() is dereferenced.
    PictureModel *picture() { return list.CurImg()->Picture(); }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &shown : prompts.shown)
            texts << shown.text;
        return texts;
    }

    ScriptedPrompts prompts;
    QTabWidget pages;
    FakeCaptureSource source;
    // Declared after pages and source, so the list is built after them and destroyed before them.
    TCapture list{&pages, &source};

private:
    TIniOptions m_savedOptions;
};

} // namespace

TEST_F(CaptureListTest, NewItemsAndPicturesFromCaptures)
{
    capture(TCapture::NewItem, filled({400, 100}, Qt::red));
    capture(TCapture::NewItem, filled({200, 50}, Qt::blue));
    ASSERT_EQ(list.ItemCount(), 2);
    // Item tabs get a 1-based number in their caption.
    EXPECT_EQ(pages.tabText(0), QStringLiteral("内容1"));
    EXPECT_EQ(pages.tabText(1), QStringLiteral("内容2"));
    EXPECT_EQ(list.CurItem(), list.GetItem(1));
    // Each item tab carries its item's ID as its Hint.
    EXPECT_EQ(qobject_cast<TRzTabSheet *>(pages.widget(1))->Hint(), list.GetItem(1)->ID());
    EXPECT_FALSE(list.CurItem()->SplitterClosed());
    // A white base exactly under the capture layer, which can be dragged and resized.
    ASSERT_EQ(picture()->layerCount(), 2);
    // Layer 0 is a white base of exactly the capture's size, 200x50; layer 1 is the capture itself
    // at (0,0).
    EXPECT_EQ(picture()->layer(0).image, filled({200, 50}, Qt::white));
    EXPECT_EQ(picture()->layer(1).pos, QPoint(0, 0));
    EXPECT_EQ(picture()->layer(1).image, filled({200, 50}, Qt::blue));
    EXPECT_EQ(list.CurImg()->mouseInteract(), TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);

    // F3: a further picture of the current item.
    capture(TCapture::NewPicture, filled({60, 40}, Qt::green));
    EXPECT_EQ(list.CurItem()->pcCaptureItemImgs->count(), 2);
    // The new picture tab becomes current, so picture() now shows the green capture.
    EXPECT_EQ(picture()->flattened(), filled({60, 40}, Qt::green));

    // Captures under 10 pixels, and captures not completed, add nothing.
    capture(TCapture::NewItem, filled({300, 9}, Qt::red));
    list.CaptureBMP(TCapture::NewItem);
    capture(TCapture::NewPicture, filled({9, 300}, Qt::red));
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.CurItem()->pcCaptureItemImgs->count(), 2);
    // These captures are dropped without a prompt.
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(CaptureListTest, ModesAfterTheFirstNeedAnItem)
{
    for (int mode : {TCapture::NewPicture, TCapture::BelowCurImg, TCapture::ReplaceCurImg})
        capture(mode, filled({50, 50}, Qt::red));
    // With no item yet, none of the three modes even asks the source. Each shows the same prompt
    // instead, so three prompts appear.
    EXPECT_EQ(source.asked, 0);
    EXPECT_EQ(list.ItemCount(), 0);
    // The three queued pictures were never taken, so they are dropped here before the next
    // captures.
    source.pictures.clear();
    ASSERT_EQ(prompts.shown.size(), 3);
    EXPECT_EQ(prompts.shown.first().text,
              QStringLiteral("必须存在一个新内容才能够进行后续动作!\r您可以先按F2截取一个新项或添加一个空白项:)"));

    // On an item without a picture, a strip and a replacement become its first picture.
    list.CreateCaptureItem(QString());
    capture(TCapture::BelowCurImg, filled({50, 40}, Qt::red));
    ASSERT_NE(list.CurImg(), nullptr);
    EXPECT_EQ(picture()->flattened(), filled({50, 40}, Qt::red));
    list.CreateCaptureItem(QString());
    capture(TCapture::ReplaceCurImg, filled({30, 20}, Qt::blue));
    ASSERT_NE(list.CurImg(), nullptr);
    EXPECT_EQ(picture()->flattened(), filled({30, 20}, Qt::blue));
}

TEST_F(CaptureListTest, StripsAreStitchedBelowAndNeverNarrowTheBase)
{
    const QImage first = RenderedPages::textPage({400, 100}, 0, 1);
    const QImage second = RenderedPages::photo({300, 50}, 2);
    capture(TCapture::NewItem, first);
    capture(TCapture::BelowCurImg, second);
    ASSERT_EQ(picture()->layerCount(), 3);
    // The base grows to the widest strip and the sum of the heights: 400 wide by 100+50 = 150
    // high.
    EXPECT_EQ(picture()->layer(0).image.size(), QSize(400, 150));
    EXPECT_EQ(picture()->layer(2).pos, QPoint(0, 100));
    QImage flat = picture()->flattened();
    EXPECT_EQ(flat.copy(0, 0, 400, 100), first);
    EXPECT_EQ(flat.copy(0, 100, 300, 50), second);
    // Right of the 300-wide strip, the remaining 100x50 is the white base.
    EXPECT_EQ(flat.copy(300, 100, 100, 50), filled({100, 50}, Qt::white));

    // A narrower third strip keeps the width of the widest: nothing black, nothing cut.
    capture(TCapture::BelowCurImg, filled({200, 40}, Qt::blue));
    flat = picture()->flattened();
    EXPECT_EQ(flat.size(), QSize(400, 190));
    EXPECT_EQ(flat.copy(0, 100, 300, 50), second);
    EXPECT_EQ(flat.copy(200, 150, 200, 40), filled({200, 40}, Qt::white));
    // A wider one widens the base.
    capture(TCapture::BelowCurImg, filled({500, 10}, Qt::green));
    EXPECT_EQ(picture()->flattened().size(), QSize(500, 200));
    EXPECT_EQ(at(picture()->flattened(), 450, 50), 0xffffffu);

    // Stitched after the picture was blanked (one layer): the blanked picture on top, the strip below it.
    capture(TCapture::NewItem, first);
    // Blanking leaves a single layer. The next strip must go under that blanked picture.
    list.CurItem()->PiaoBaiSingle(list.CurImg());
    const QImage blanked = picture()->flattened();
    capture(TCapture::BelowCurImg, filled({120, 30}, Qt::red));
    flat = picture()->flattened();
    EXPECT_EQ(flat.copy(0, 0, 400, 100), blanked);
    EXPECT_EQ(flat.copy(0, 100, 120, 30), filled({120, 30}, Qt::red));
    // Each stitch onto a picture is one undo step.
    list.CurItem()->Undo();
    EXPECT_EQ(picture()->flattened(), blanked);
}

TEST_F(CaptureListTest, ReplacingKeepsThePictureTabAndIsOneUndoStep)
{
    capture(TCapture::NewItem, RenderedPages::textPage({300, 200}, 0, 3));
    TfraCaptureItem *item = list.CurItem();
    // Chooses the rectangle tool, so NextObject hands out an object set up for it. Its kind and
    // rectangle are then set by hand.
    item->Draw_Ractangle();
    VectorObject board = list.CurImg()->NextObject();
    board.kind = VectorObject::Kind::Box;
    board.rect = QRectF(10, 10, 50, 50);
    picture()->addObject(board);
    const QImage before = picture()->flattened();
    // The key of the picture tab, which a replacement must keep.
    const QString key = qobject_cast<TRzTabSheet *>(item->pcCaptureItemImgs->currentWidget())->Hint();

    capture(TCapture::ReplaceCurImg, filled({80, 60}, Qt::blue));
    EXPECT_EQ(item->pcCaptureItemImgs->count(), 1);
    EXPECT_EQ(qobject_cast<TRzTabSheet *>(item->pcCaptureItemImgs->currentWidget())->Hint(), key);
    EXPECT_EQ(picture()->flattened(), filled({80, 60}, Qt::blue));
    EXPECT_EQ(picture()->objectCount(), 0);
    // The replacement drops the objects and layers and leaves a single undo entry. Undoing it
    // restores the picture as it was, board included.
    EXPECT_EQ(picture()->undoStack()->count(), 1);
    item->Undo();
    EXPECT_EQ(picture()->flattened(), before);
}

// A capture into an item whose eraser runs ends the eraser, so that the captured layer is dragged to its
// place, not erased; the item keeps the eraser's state until another tool is chosen.
TEST_F(CaptureListTest, ACaptureEndsARunningEraserSoItsLayerIsDraggedNotErased)
{
    // Shown so that real mouse events reach the viewport.
    pages.resize(800, 700);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    capture(TCapture::NewItem, filled({300, 200}, Qt::black));
    TfraCaptureItem *item = list.CurItem();
    for (int mode : {TCapture::NewPicture, TCapture::BelowCurImg}) {
        SCOPED_TRACE(mode);
        item->Eraser(20);
        capture(mode, filled({60, 40}, Qt::red));
        TImageEnVect *view = list.CurImg();
        // Lets pending events settle after the capture, before positions are mapped to the screen.
        QApplication::processEvents();
        const int layer = picture()->layerCount() - 1;
        const QPoint start = picture()->layer(layer).pos;
        // (30,20) is the centre of the 60x40 capture. The drag moves 20 picture pixels to the
        // right.
        const QPoint from = view->mapFromPicture(start + QPointF(30, 20));
        const QPoint to = view->mapFromPicture(start + QPointF(50, 20));
        QTest::mouseMove(view->viewport(), from);
        // Over the new layer, no eraser disc is drawn: the capture ended the eraser.
        EXPECT_FALSE(view->brushVisible());
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        // Built by hand so that the move carries the held left button, which a drag needs.
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        // The layer moved by 20 in x and its pixels are unchanged: nothing was erased.
        EXPECT_EQ(picture()->layer(layer).pos, start + QPoint(20, 0));
        EXPECT_EQ(picture()->layer(layer).image, filled({60, 40}, Qt::red));
        // The item still reports the eraser state.
        EXPECT_EQ(item->State(), otEraser);
    }
}

TEST_F(CaptureListTest, ItemsOpenOnceAndClearingAsksFirst)
{
    TfraCaptureItem *item = list.CreateCaptureItem(QStringLiteral("key-1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ID(), QStringLiteral("key-1"));
    // An item with no pictures starts with its picture area folded.
    EXPECT_TRUE(item->SplitterClosed());
    list.CreateCaptureItem(QString());
    pages.setCurrentIndex(1);
    // Opening a key that is already in the list returns null, shows a prompt and leaves the
    // current tab where it was.
    EXPECT_EQ(list.CreateCaptureItem(QStringLiteral("key-1")), nullptr);
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该题目已经存在于编辑列表中！")});
    EXPECT_TRUE(list.ItemExists(QStringLiteral("key-1")));
    // Key lookup is case-sensitive.
    EXPECT_FALSE(list.ItemExists(QStringLiteral("KEY-1")));

    // The first ClearAll is declined and keeps both items; the second is accepted and removes
    // them.
    prompts.yesNoAnswers = {Prompts::IdNo, Prompts::IdYes};
    list.ClearAll();
    EXPECT_EQ(list.ItemCount(), 2);
    list.ClearAll();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.CurItem(), nullptr);
    EXPECT_EQ(list.CurImg(), nullptr);
    EXPECT_EQ(list.GetItem(0), nullptr);
    list.ClearAll(); // nothing left: nothing asked
    // Three prompts in all: the duplicate notice and two confirmations. The last ClearAll, with no
    // items, asks nothing.
    EXPECT_EQ(prompts.shown.size(), 3);
}

TEST_F(CaptureListTest, OpeningGoodTruncatedAndForeignFiles)
{
    TempHome home;
    const QImage photo = RenderedPages::photo({120, 90}, 4);
    const QByteArray png = PictureCodec::encodePng(photo);
    // Writes the bytes to a file in the temporary home and returns that file's path for the
    // chooser.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(home.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return home.file(name);
    };
    {
        ScriptedChooser chooser(TCapture::OpenFileChooser(), write(QStringLiteral("good.png"), png));
        // LoadImage(1) opens the chosen file as a new item; the picture comes in as a single
        // layer.
        list.LoadImage(1);
    }
    ASSERT_EQ(list.ItemCount(), 1);
    EXPECT_EQ(picture()->flattened(), photo);
    EXPECT_EQ(picture()->layerCount(), 1);

    // A PNG cut in half, and text saved under a .jpg name.
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("cut.png"), png.left(png.size() / 2)},
                                      std::pair{QStringLiteral("notes.jpg"), QByteArray("not a picture at all")}}) {
        ScriptedChooser chooser(TCapture::OpenFileChooser(), write(name, bytes));
        // Whether as a new item (1) or as a picture of the current one (0), a file that fails to
        // open adds nothing and shows an error that names the file.
        list.LoadImage(1);
        list.LoadImage(0);
        EXPECT_EQ(list.ItemCount(), 1);
        EXPECT_EQ(list.CurItem()->pcCaptureItemImgs->count(), 1);
        ASSERT_FALSE(prompts.shown.isEmpty());
        EXPECT_EQ(prompts.shown.last().title, QStringLiteral("错误"));
        EXPECT_TRUE(prompts.shown.last().text.startsWith(QStringLiteral("无法打开图片文件：")));
        EXPECT_TRUE(prompts.shown.last().text.contains(name));
    }

    // A cancelled choice leaves a new item with one empty picture tab.
    ScriptedChooser cancelled(TCapture::OpenFileChooser(), QString());
    // LoadImage(1) still creates the item, with one empty picture tab.
    list.LoadImage(1);
    ASSERT_EQ(list.ItemCount(), 2);
    ASSERT_NE(list.CurImg(), nullptr);
    EXPECT_TRUE(list.CurImg()->IsEmpty());
}

TEST_F(CaptureListTest, SavedPictureFileIsTheFlattenedCopy)
{
    TempHome home;
    capture(TCapture::NewItem, RenderedPages::textPage({300, 120}, 0, 5));
    capture(TCapture::BelowCurImg, filled({200, 40}, Qt::blue));
    VectorObject board;
    board.kind = VectorObject::Kind::Box;
    board.rect = QRectF(20, 20, 60, 30);
    board.brush = QBrush(Qt::white);
    picture()->addObject(board);
    const QImage expected = picture()->flattened();

    // The name has no extension, so the file is written as PNG with ".png" appended.
    const QString name = home.file(QStringLiteral("copy"));
    {
        ScriptedChooser chooser(TCapture::SaveFileChooser(), name);
        list.SaveAsImage();
    }
    EXPECT_EQ(PictureCodec::decodeFile(name + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32), expected);
    // Saving a copy flattens only the file. On screen the three layers and the board stay as they
    // were.
    EXPECT_EQ(picture()->layerCount(), 3);
    EXPECT_EQ(picture()->objectCount(), 1);
    {
        ScriptedChooser chooser(TCapture::SaveFileChooser(), home.file(QStringLiteral("copy.bmp")));
        list.SaveAsImage();
    }
    EXPECT_EQ(PictureCodec::decodeFile(home.file(QStringLiteral("copy.bmp"))).convertToFormat(QImage::Format_RGB32), expected);
    {
        ScriptedChooser chooser(TCapture::SaveFileChooser(), home.file(QStringLiteral("copy.tiff")));
        list.SaveAsImage();
    }
    // A tiff name is refused with a prompt, and no file is written.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("copy.tiff"))));
    EXPECT_TRUE(shownTexts().last().startsWith(QStringLiteral("不支持的图片格式：tiff")));
}

TEST_F(CaptureListTest, BatchesWorkOnEveryPictureAndSkipAnItemClosedMeanwhile)
{
    // Three pages tilted by 2, -3 and 1 degrees, the last one under uneven lighting.
    const QImage pages3[] = {RenderedPages::textPage({640, 400}, 2.0, 1), RenderedPages::textPage({500, 420}, -3.0, 2),
                             RenderedPages::textPage({600, 380}, 1.0, 3, RenderedPages::Lighting::Uneven)};
    // Each page gives one item holding two copies of it: three items with six pictures in all.
    for (const QImage &page : pages3) {
        capture(TCapture::NewItem, page);
        capture(TCapture::NewPicture, page);
    }
    QLineEdit typing;
    typing.show();

    // While the blanking runs, the second item is closed, a key is typed and a capture is started.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(list.Busy());
        delete pages.widget(1);
        QKeyEvent *key = new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::postEvent(&typing, key);
        list.CaptureBMP(TCapture::NewItem);
    });
    const int askedBefore = source.asked;
    list.BatchThreads = 3;
    list.PiaoBaiAll();
    QCoreApplication::processEvents();
    EXPECT_FALSE(list.Busy());
    // The capture attempted while the batch was busy never asked the source.
    EXPECT_EQ(source.asked, askedBefore);
    // Even after processing the posted events, the key press did not reach the line edit.
    EXPECT_TRUE(typing.text().isEmpty());
    // The closed item is gone and was skipped. The remaining two are the first and third pages.
    ASSERT_EQ(list.ItemCount(), 2);
    // blankOut with 20 and 20, the window size and offset set in SetUp.
    const QImage expectedFirst = ImageOps::blankOut(pages3[0], 20, 20);
    const QImage expectedThird = ImageOps::blankOut(pages3[2], 20, 20);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(list.GetItem(0)->GetImg(p)->Picture()->flattened(), expectedFirst);
        EXPECT_EQ(list.GetItem(1)->GetImg(p)->Picture()->flattened(), expectedThird);
        // The batch adds one undo step per picture.
        EXPECT_EQ(list.GetItem(1)->GetImg(p)->Picture()->undoStack()->count(), 1);
    }

    // Straightening all: the tilted pages are levelled, one step each, on one thread or several alike.
    capture(TCapture::NewItem, pages3[1]);
    // Straightening is checked on a single thread here. The result must equal straighten() applied
    // to the page directly, as one undo step.
    list.BatchThreads = 1;
    list.HorizontalAll();
    const ImageOps::Straightened expected = ImageOps::straighten(pages3[1]);
    EXPECT_EQ(list.GetItem(2)->GetImg(0)->Picture()->flattened(), expected.image);
    EXPECT_EQ(list.GetItem(2)->GetImg(0)->Picture()->undoStack()->count(), 1);
}

namespace {

class CaptureListSaveTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // One category with two nodes, to count stored items per node.
        addCategory(QStringLiteral("cat"), QStringLiteral("语文"));
        addNode(QStringLiteral("node-1"), QStringLiteral("cat"), QStringLiteral("第一章"));
        addNode(QStringLiteral("node-2"), QStringLiteral("cat"), QStringLiteral("第二章"));
        // Made once the data module is there, whose restores the list follows.
        list.emplace(&pages, &source);
    }
    // The number of TiMu rows filed under the given node.
    int storedItems(const QString &node)
    {
        return scalar(FormatSQL(QStringLiteral("select count(*) from TiMu where MuLuID=%s"), {node})).toInt();
    }

    QTabWidget pages;
    FakeCaptureSource source;
    // Optional so the list can be built in SetUp, after the base fixture.
    std::optional<TCapture> list;
};

} // namespace

TEST_F(CaptureListSaveTest, SaveAllAsksOnceForItemsWithoutANodeAndSavesNothingWithoutOne)
{
    // Three items, each with a text page and a photo.
    for (int i = 0; i < 3; ++i) {
        source.pictures.append(RenderedPages::textPage({320, 200}, 0, i + 1));
        list->CaptureBMP(TCapture::NewItem);
        source.pictures.append(RenderedPages::photo({200, 150}, i + 1));
        list->CaptureBMP(TCapture::NewPicture);
    }
    // The second item gets node-2 and a stored row with an old date, so it counts as stored and
    // needs no question.
    list->GetItem(1)->setMuLuID(QStringLiteral("node-2"));
    RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                    "values(%s,'node-2','2013-03-07',1,'','','')"),
                     {list->GetItem(1)->ID()}));

    int asked = 0;
    const std::function<QString()> previous = TfraCaptureItem::MuLuPicker();
    const auto restore = qScopeGuard([&] { TfraCaptureItem::MuLuPicker() = previous; });
    // The first question is answered with an empty string and every later one with node-1.
    TfraCaptureItem::MuLuPicker() = [&] { return ++asked == 1 ? QString() : QStringLiteral("node-1"); };

    // One question covers all items that lack a node. It is declined, so the no-node prompt is
    // shown and no picture of any item is stored, not even the second item's.
    list->SaveAll();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompts.shown.last().text, QStringLiteral("没有能储存的目录!"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TuPian")).toInt(), 0);

    list->BatchThreads = 4;
    list->SaveAll();
    // One more question, answered node-1, files the first and third items. The second stays in
    // node-2. Three items with two pictures each give six pictures.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(storedItems(QStringLiteral("node-1")), 2);
    EXPECT_EQ(storedItems(QStringLiteral("node-2")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TuPian")).toInt(), 6);
    // What is stored is each picture as it shows, capture layers merged.
    const auto query = OpenSQL(FormatSQL(QStringLiteral("select Pic from TuPian where TiMuID=%s order by Pos"),
                                         {list->GetItem(2)->ID()}));
    EXPECT_EQ(PictureCodec::decode(query->Fields(0).AsBytes()).convertToFormat(QImage::Format_RGB32),
              RenderedPages::textPage({320, 200}, 0, 3));
}

// A capture keeps the scale of the screen it was taken on, through a replacement, a strip, saving and
// loading; at display scale 2 the item's preview shows a capture of that scale one picture pixel to a device
// pixel and one of scale 1 at the size it had on its screen.
TEST_F(CaptureListSaveTest, ACaptureKeepsTheScaleOfItsScreen)
{
    // Runs only when the display scale is 2.
    if (!RunsAtDisplayScale(2))
        return;
    const auto taken = [](const QSize &size, qreal scale) {
        QImage picture = filled(size, Qt::white);
        // Marks the picture as taken on a screen of the given scale.
        picture.setDevicePixelRatio(scale);
        return picture;
    };
    // Collects the widths of the images the item's preview shows, in document order.
    const auto previewWidths = [](TfraCaptureItem *item) {
        TRichViewEdit view;
        view.resize(1200, 800);
        item->Preview(&view);
        QList<qreal> widths;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    widths.append(it.fragment().charFormat().toImageFormat().width());
        return widths;
    };

    // In order: the first picture (870x480 at scale 2), the second (435x240 at 1), a strip for the
    // first (435x100 at 1), and a replacement for the second (600x300 at 2).
    source.pictures = {taken({870, 480}, 2), taken({435, 240}, 1), taken({435, 100}, 1), taken({600, 300}, 2)};
    list->CaptureBMP(TCapture::NewItem);
    list->CaptureBMP(TCapture::NewPicture);
    // A strip below the first picture is part of it: the picture keeps its scale.
    list->CurItem()->pcCaptureItemImgs->setCurrentIndex(0);
    list->CaptureBMP(TCapture::BelowCurImg);
    // A replacement brings its own.
    list->CurItem()->pcCaptureItemImgs->setCurrentIndex(1);
    list->CaptureBMP(TCapture::ReplaceCurImg);
    TfraCaptureItem *item = list->CurItem();
    EXPECT_EQ(item->GetImg(0)->Picture()->displayScale(), 2.0);
    EXPECT_EQ(item->GetImg(1)->Picture()->displayScale(), 2.0);
    EXPECT_EQ(item->GetImg(0)->Picture()->layer(1).image.devicePixelRatio(), 1.0) << "the layer is in pixels";
    // Shown in logical size: 870/2 = 435 and 600/2 = 300.
    EXPECT_EQ(previewWidths(item), QList<qreal>({435, 300}));

    source.pictures = {taken({435, 240}, 1)};
    list->CaptureBMP(TCapture::NewItem);
    // A capture at scale 1 gives a picture of scale 1, shown at its 435 pixels.
    EXPECT_EQ(list->CurItem()->GetImg(0)->Picture()->displayScale(), 1.0);
    EXPECT_EQ(previewWidths(list->CurItem()), QList<qreal>({435}));

    const std::function<QString()> previous = TfraCaptureItem::MuLuPicker();
    const auto restore = qScopeGuard([&] { TfraCaptureItem::MuLuPicker() = previous; });
    TfraCaptureItem::MuLuPicker() = [] { return QStringLiteral("node-1"); };
    list->BatchThreads = 2;
    list->SaveAll();
    const auto stored = OpenSQL(QStringLiteral("select Pic from TuPian order by TiMuID, Pos"));
    QList<qreal> scales;
    for (stored->First(); !stored->Eof(); stored->Next())
        scales.append(PictureCodec::displayScale(stored->Fields(0).AsBytes()));
    std::sort(scales.begin(), scales.end());
    // Three stored pictures, sorted: one at scale 1 from the second item, and two at scale 2 from
    // the first.
    EXPECT_EQ(scales, QList<qreal>({1, 2, 2}));

    TfraCaptureItem reloaded;
    // Loaded without Init. The stored scale comes back and gives the same preview widths.
    reloaded.LoadTi(item->ID());
    EXPECT_EQ(reloaded.GetImg(0)->Picture()->displayScale(), 2.0);
    EXPECT_EQ(previewWidths(&reloaded), QList<qreal>({435, 300}));
    // Nothing in this test showed a prompt.
    EXPECT_TRUE(prompts.shown.isEmpty());
}

// A restore put another database in place while items were open. An item that database lacks is saved as a
// new item under new keys, with every picture it shows; one whose node is gone asks for a node; one the
// database holds keeps its keys and is updated.
TEST_F(CaptureListSaveTest, AfterARestoreItemsTheDatabaseLacksAreSavedAsNewItems)
{
    for (int i = 0; i < 3; ++i) {
        source.pictures.append(RenderedPages::textPage({320, 200}, 0, i + 1));
        list->CaptureBMP(TCapture::NewItem);
    }
    TfraCaptureItem *kept = list->GetItem(0);
    TfraCaptureItem *gone = list->GetItem(1);
    TfraCaptureItem *nodeGone = list->GetItem(2);
    kept->setMuLuID(QStringLiteral("node-1"));
    gone->setMuLuID(QStringLiteral("node-1"));
    nodeGone->setMuLuID(QStringLiteral("node-2"));
    // Every item has a node, so this save asks no questions and stores three rows.
    list->SaveAll();
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), 3);
    const QString keptKey = kept->ID();
    const QString keptPicture = kept->pcCaptureItemImgs->Pages(0)->Hint();
    const QString goneKey = gone->ID();
    const QString gonePicture = gone->pcCaptureItemImgs->Pages(0)->Hint();
    const QString nodeGoneKey = nodeGone->ID();

    // The restored database: the first item in another node, the second never stored, the third item's node
    // deleted with its items.
    RunSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('node-3','-1','第三章','cat')"));
    RunSQL(FormatSQL(QStringLiteral("update TiMu set MuLuID='node-3' where TiMuID=%s"), {keptKey}));
    RunSQL(FormatSQL(QStringLiteral("delete from TiMu where TiMuID=%s"), {goneKey}));
    RunSQL(QStringLiteral("delete from JieGou where MuLuID='node-2'"));
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), 1);
    // The list reacts to the data module's signal that the database was replaced.
    emit dmMain->DatabaseReplaced();

    EXPECT_EQ(kept->ID(), keptKey);
    EXPECT_EQ(kept->pcCaptureItemImgs->Pages(0)->Hint(), keptPicture);
    // An item the database holds keeps its key and picture keys and takes the database's node.
    EXPECT_EQ(kept->MuLuID(), QStringLiteral("node-3")) << "the node the database has";
    // A missing item gets a new item key and new picture keys. Its tab hint follows, so lookups by
    // the old key fail.
    EXPECT_NE(gone->ID(), goneKey);
    EXPECT_NE(gone->pcCaptureItemImgs->Pages(0)->Hint(), gonePicture);
    EXPECT_TRUE(list->ItemExists(gone->ID())) << "the tab knows the new key";
    EXPECT_FALSE(list->ItemExists(goneKey));
    EXPECT_EQ(gone->MuLuID(), QStringLiteral("node-1")) << "its node is still there";
    EXPECT_NE(nodeGone->ID(), nodeGoneKey);
    // The item whose node is gone gets a new key and loses its node, so the next save must ask for
    // one.
    EXPECT_TRUE(nodeGone->MuLuID().isEmpty());

    int asked = 0;
    const std::function<QString()> previous = TfraCaptureItem::MuLuPicker();
    const auto restore = qScopeGuard([&] { TfraCaptureItem::MuLuPicker() = previous; });
    TfraCaptureItem::MuLuPicker() = [&] {
        ++asked;
        return QStringLiteral("node-1");
    };
    kept->setTopic(QStringLiteral("改过的标题"));
    list->SaveAll();
    // Only nodeGone asks. kept is updated in place and gone is inserted under node-1.
    EXPECT_EQ(asked, 1) << "one question, for the item whose node is gone";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), 3);
    EXPECT_EQ(scalar(FormatSQL(QStringLiteral("select Topic from TiMu where TiMuID=%s"), {keptKey})).toString(),
              QStringLiteral("改过的标题"));
    for (TfraCaptureItem *item : {kept, gone, nodeGone}) {
        const auto picture = OpenSQL(FormatSQL(QStringLiteral("select Pic from TuPian where TiMuID=%s"), {item->ID()}));
        ASSERT_EQ(picture->RecordCount(), 1) << item->ID().toStdString();
        // Each item's stored picture equals what its view shows, compared in the same format.
        EXPECT_EQ(PictureCodec::decode(picture->Fields(0).AsBytes()).convertToFormat(QImage::Format_RGB32),
                  item->GetImg(0)->Picture()->flattened().convertToFormat(QImage::Format_RGB32));
    }
    // No TuPian row still uses gone's old picture key.
    EXPECT_EQ(scalar(FormatSQL(QStringLiteral("select count(*) from TuPian where TuPianID in (%s)"),
                               {SqlKeyList{{gonePicture}}}))
                  .toInt(),
              0);
}
