// The item editor without a database: picture tabs (adding, closing, clearing, the splitter), the preview
// and the frame's side of text recognition.

#include "ScriptedPrompts.h"

#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/SelectionImageView.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TRzTabSheet.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/uOCR.h"
#include "editing/ufraCaptureItem.h"
#include "platform/ProgIdRegistry.h"
#include "platform/ocr/OcrEngine.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Builds a solid picture of one colour; with RGB32 pixel() reads back 0xffRRGGBB, which is why the
// tests mask the result with 0xffffff.
QImage filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A white-filled vector object placed on a picture; the tests use it as the board that the preview
// and recognition must not keep as a separate object.
VectorObject board(const QRectF &rect)
{
    VectorObject object;
    object.rect = rect;
    object.brush = QBrush(Qt::white);
    return object;
}

// Reads the tab captions in tab-bar order, so a test sees the numbering the learner sees.
QStringList captions(const TfraCaptureItem &frame)
{
    QStringList list;
    for (int i = 0; i < frame.pcCaptureItemImgs->count(); ++i)
        list.append(frame.pcCaptureItemImgs->tabText(i));
    return list;
}

// Reads each page's Hint in page order; the tests treat it as the key a picture was added under,
// which must follow its tab through drags and closes.
QStringList keys(const TfraCaptureItem &frame)
{
    QStringList list;
    for (int i = 0; i < frame.pcCaptureItemImgs->PageCount(); ++i)
        list.append(frame.pcCaptureItemImgs->Pages(i)->Hint());
    return list;
}

// Registers the recognition server as installed or not while it lives.
class RecognitionServer
{
public:
    // Answers the registry lookup for "MODI.Document" with the given flag, so the frame's engine
    // check sees the server as installed or not without touching the machine.
    explicit RecognitionServer(bool installed)
    {
        ProgIdRegistry::registerProgId(QStringLiteral("MODI.Document"), [installed] { return installed; });
    }
    // Puts back the registration under OcrEngine::progId() with the real OcrEngine::isInstalled
    // check, so later tests see the real state again.
    ~RecognitionServer()
    {
        ProgIdRegistry::registerProgId(QString::fromLatin1(OcrEngine::progId()), &OcrEngine::isInstalled);
    }
};

class CaptureItemTabsTest : public ::testing::Test
{
protected:
    // An empty key makes Init generate the item's ID, which the first test expects to be 30
    // characters long.
    void SetUp() override { frame.Init(QString()); }

    // Declared before the frame, so the scripted prompts are built first and outlive the frame.
    // With no scripted answers, a yes/no question counts as No, as the close and clear steps show.
    ScriptedPrompts prompts;
    TfraCaptureItem frame;
};

} // namespace

TEST_F(CaptureItemTabsTest, NewFrameStartsEmpty)
{
    EXPECT_EQ(frame.ID().size(), 30);
    EXPECT_TRUE(frame.MuLuID().isEmpty());
    EXPECT_EQ(frame.State(), otNone);
    EXPECT_EQ(frame.Level(), 1);
    EXPECT_EQ(frame.pcCaptureItemImgs->PageCount(), 0);
    EXPECT_EQ(frame.CurImg(), nullptr);
    EXPECT_EQ(frame.GetImg(0), nullptr);
    EXPECT_TRUE(frame.pcCaptureItemImgs->TabReorder());
    EXPECT_FALSE(frame.popupPreview->isVisible());

    // A non-empty key passed to Init is used as the ID unchanged.
    TfraCaptureItem given;
    given.Init(QStringLiteral("given-key"));
    EXPECT_EQ(given.ID(), QStringLiteral("given-key"));
    // The level is clamped to 1..100: 0 becomes 1 and 101 becomes 100.
    given.setLevel(0);
    EXPECT_EQ(given.Level(), 1);
    given.setLevel(101);
    EXPECT_EQ(given.Level(), 100);
}

TEST_F(CaptureItemTabsTest, AddingClosingAndClearingPictureTabs)
{
    frame.splitCaptureItem->CloseSplitter(); // as the capture list leaves a new item
    EXPECT_TRUE(frame.SplitterClosed());
    // AddImg returns the new picture view, starts it empty and makes its tab the current one.
    TImageEnVect *first = frame.AddImg(QStringLiteral("k1"));
    EXPECT_FALSE(frame.SplitterClosed()) << "a picture opens the picture area";
    EXPECT_TRUE(first->IsEmpty());
    frame.AddImg(QStringLiteral("k2"));
    // Without a key, AddImg generates a 30-character one, the same length as a generated item ID.
    TImageEnVect *third = frame.AddImg();
    EXPECT_EQ(frame.CurImg(), third);
    EXPECT_EQ(keys(frame).mid(0, 2), QStringList({"k1", "k2"}));
    EXPECT_EQ(keys(frame)[2].size(), 30);
    // Captions number the tabs by position, starting at 1, whatever their keys.
    EXPECT_EQ(captions(frame), QStringList({"图片1", "图片2", "图片3"}));

    // The close button shows on the active tab only.
    QTabBar *bar = frame.pcCaptureItemImgs->tabBar();
    // Only tab 2, the one just added, may show its close button; the other two exist but stay
    // hidden.
    for (int i = 0; i < 3; ++i) {
        QWidget *button = bar->tabButton(i, QTabBar::RightSide);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(!button->isHidden(), i == 2) << i;
    }

    // Changing tabs forgets a copied area.
    frame.hobj = 4;
    frame.pcCaptureItemImgs->setCurrentIndex(1);
    EXPECT_EQ(frame.hobj, -1);
    EXPECT_EQ(frame.CurImg(), frame.GetImg(1));

    // Closes the current tab, which is k2 after the switch above; the No answer keeps all three
    // pages.
    frame.pcCaptureItemImgsClose(); // answered No
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("是否确认要删除当前图片？"));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(frame.pcCaptureItemImgs->PageCount(), 3);

    // A single scripted Yes answers only the next question.
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame.pcCaptureItemImgsClose();
    // With k2 gone, k1 stays first, the generated key moves to position 1, and captions are
    // renumbered 图片1, 图片2.
    EXPECT_EQ(keys(frame).mid(0, 1), QStringList({"k1"}));
    EXPECT_EQ(frame.pcCaptureItemImgs->PageCount(), 2);
    EXPECT_EQ(frame.pcCaptureItemImgs->currentIndex(), 0) << "the first tab becomes active";
    EXPECT_EQ(captions(frame), QStringList({"图片1", "图片2"}));
    EXPECT_FALSE(frame.SplitterClosed());

    // The button asks its own question; answered No, both pictures stay.
    frame.btnClearAllImagesClick(); // answered No
    EXPECT_EQ(prompts.shown.last().text, QStringLiteral("确认要清除所有图片吗？"));
    EXPECT_EQ(frame.pcCaptureItemImgs->PageCount(), 2);
    prompts.yesNoAnswers = {Prompts::IdYes};
    // ClearImgs asks as well, so it needs the scripted Yes; emptying the last page closes the
    // splitter.
    frame.ClearImgs();
    EXPECT_EQ(frame.pcCaptureItemImgs->PageCount(), 0);
    EXPECT_TRUE(frame.SplitterClosed());
    // With no pages left, ClearImgs shows no prompt at all.
    const auto asked = prompts.shown.size();
    frame.ClearImgs();
    EXPECT_EQ(prompts.shown.size(), asked) << "nothing to clear, nothing asked";

    // Closing the only picture folds the picture area away.
    frame.AddImg();
    EXPECT_FALSE(frame.SplitterClosed());
    prompts.yesNoAnswers = {Prompts::IdYes};
    frame.pcCaptureItemImgsClose();
    EXPECT_EQ(frame.pcCaptureItemImgs->PageCount(), 0);
    EXPECT_TRUE(frame.SplitterClosed());
}

TEST_F(CaptureItemTabsTest, DraggingATabRenumbersTheCaptionsAndKeepsTheKeys)
{
    frame.AddImg(QStringLiteral("a"));
    frame.AddImg(QStringLiteral("b"));
    frame.AddImg(QStringLiteral("c"));
    // moveTab carries the pages and their keys along at once, but captions stay stale until the
    // end-of-drag handler renumbers them.
    frame.pcCaptureItemImgs->tabBar()->moveTab(2, 0);
    EXPECT_EQ(keys(frame), QStringList({"c", "a", "b"}));
    frame.pcCaptureItemImgsEndDrag();
    EXPECT_EQ(captions(frame), QStringList({"图片1", "图片2", "图片3"}));
    EXPECT_EQ(keys(frame), QStringList({"c", "a", "b"}));
}

// The same with the mouse, as the learner drags: the captions follow when the button is released.
TEST_F(CaptureItemTabsTest, DraggingATabWithTheMouseRenumbersOnRelease)
{
    // Showing the frame gives the tab bar real geometry, so tabRect returns usable points for the
    // mouse.
    frame.resize(800, 600);
    frame.show();
    frame.AddImg(QStringLiteral("a"));
    frame.AddImg(QStringLiteral("b"));
    frame.AddImg(QStringLiteral("c"));
    QApplication::processEvents();
    QTabBar *bar = frame.pcCaptureItemImgs->tabBar();
    const QPoint from = bar->tabRect(2).center();
    // Aims a quarter of a tab's width left of tab 0's centre, so the dragged tab clearly passes
    // tab 0's midpoint and lands first.
    const QPoint to = bar->tabRect(0).center() - QPoint(bar->tabRect(0).width() / 4, 0);

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    // Eight small moves instead of one jump, so the tab bar sees a drag in progress and moves the
    // tab while the button is still down.
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(bar, from + (to - from) * step / 8);
    // The keys already show the new order here; only the captions wait for the release.
    EXPECT_EQ(keys(frame), QStringList({"c", "a", "b"})) << "the tab moved while dragging";
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();

    EXPECT_EQ(keys(frame), QStringList({"c", "a", "b"}));
    EXPECT_EQ(captions(frame), QStringList({"图片1", "图片2", "图片3"}));
}

TEST_F(CaptureItemTabsTest, PreviewShowsTheFieldsAndMergedCopiesOfThePictures)
{
    frame.setTopic(QStringLiteral("题目"));
    // The CRLF line ends come out in the preview as separate lines, followed by an empty line
    // before the keywords.
    frame.setContent(QStringLiteral("a\r\nb\r\n"));
    frame.setKeywords(QStringLiteral("词"));
    TImageEnVect *first = frame.AddImg(QStringLiteral("p1"));
    first->Picture()->setImage(filled({30, 20}, Qt::red));
    first->Picture()->addLayer(filled({10, 10}, Qt::blue), QPoint(20, 10));
    first->Picture()->addObject(board(QRectF(0, 0, 5, 5)));
    frame.AddImg(QStringLiteral("empty"));
    frame.AddImg(QStringLiteral("p3"))->Picture()->setImage(filled({8, 8}, Qt::green));

    frame.Preview(frame.richEdtPreview);

    TRichViewEdit *editor = frame.richEdtPreview;
    EXPECT_TRUE(editor->isReadOnly());
    const QString text = editor->toPlainText();
    // Each field appears as a label such as "标题：" followed by its value; picture labels end the
    // line and their image follows.
    EXPECT_TRUE(text.startsWith(QStringLiteral("标题：题目\n内容：a\nb\n\n关键字：词\n图片1：\n"))) << text.toStdString();
    // The empty second picture is left out entirely, yet the third keeps the number 3 from its tab
    // position.
    EXPECT_TRUE(text.contains(QStringLiteral("图片3：\n"))) << "labels keep the tab's position";
    EXPECT_FALSE(text.contains(QStringLiteral("图片2：")));

    // The labels in red, the values in black.
    const QTextBlock firstBlock = editor->document()->firstBlock();
    QList<QColor> colours;
    // The first block's fragments are the red label followed by the black value.
    for (auto it = firstBlock.begin(); !it.atEnd(); ++it)
        colours.append(it.fragment().charFormat().foreground().color());
    EXPECT_EQ(colours.value(0), QColor(Qt::red));
    EXPECT_EQ(colours.value(1), QColor(Qt::black));

    // The pictures: merged copies, without the boards, under their keys.
    QStringList names;
    // Gathers every image fragment in the document; each image is named by its picture's key, so
    // the empty picture adds nothing.
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names.append(it.fragment().charFormat().toImageFormat().name());
    EXPECT_EQ(names, QStringList({"p1", "p3"}));
    const QImage shown =
        editor->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("p1"))).value<QImage>();
    ASSERT_EQ(shown.size(), QSize(30, 20));
    // (2,2) lies inside the 5×5 board but shows the red base, so the board is left out; (25,15)
    // lies inside the blue 10×10 layer placed at (20,10).
    EXPECT_EQ(shown.pixel(2, 2) & 0xffffff, 0xff0000u) << "no board in the preview";
    EXPECT_EQ(shown.pixel(25, 15) & 0xffffff, 0x0000ffu) << "the capture layer is merged in";

    // The picture on screen keeps its layers and its board.
    EXPECT_EQ(first->Picture()->layerCount(), 2);
    EXPECT_EQ(first->Picture()->objectCount(), 1);
}

// The pop-up opens on the document's top-left corner, with the paragraphs' indent in sight, every time,
// even when pictures make the document wider and longer than the pop-up.
TEST_F(CaptureItemTabsTest, PreviewPopUpOpensAtTheTopLeft)
{
    frame.resize(1000, 700);
    frame.show();
    frame.setTopic(QStringLiteral("题目"));
    frame.setContent(QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    // Two 900×500 pictures make the document wider and longer than the 640×400 pop-up, so both
    // scroll bars have room to move.
    frame.AddImg()->Picture()->setImage(filled({900, 500}, Qt::gray));
    frame.AddImg()->Picture()->setImage(filled({900, 500}, Qt::darkGray));
    TRichViewEdit *editor = frame.richEdtPreview;

    // The second round starts after the first left the view scrolled to the bottom, so it proves
    // the position is reset on every opening.
    for (int round = 0; round < 2; ++round) {
        frame.popupEdtPreview->click();
        // Several event passes let the pop-up lay out and any deferred scrolling settle before the
        // checks.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();

        ASSERT_TRUE(frame.popupPreview->isVisible());
        EXPECT_EQ(frame.popupPreview->size(), QSize(640, 400));
        EXPECT_GT(editor->horizontalScrollBar()->maximum(), 0) << "the document is wider than the pop-up";
        EXPECT_EQ(editor->horizontalScrollBar()->value(), 0) << round;
        EXPECT_EQ(editor->verticalScrollBar()->value(), 0) << round;
        EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("标题：题目")));
        // Scrolling to the end before hiding is what gives the next round something to undo.
        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
        frame.popupPreview->hide();
        QApplication::processEvents();
    }
}

TEST(CaptureItemRecognition, TheDialogBelongsToTheEditorsWindow)
{
    // A capture started while the dialog is open minimises the main window; a window of the program's
    // own goes with it, so the screen that is frozen shows the page behind, not the dialog.
    ScriptedPrompts prompts;
    QWidget mainWindow;
    // The frame is a child of mainWindow, which deletes it; the dialog's owner is compared against
    // mainWindow below.
    auto *frame = new TfraCaptureItem(&mainWindow);
    frame->Init(QString());
    frame->AddImg()->Picture()->setImage(filled({60, 30}, Qt::white));
    mainWindow.show();

    // With the engine reported installed, OCR opens the dialog instead of showing the
    // missing-engine prompt.
    RecognitionServer server(true);
    QWindow *transientParent = nullptr;
    QWidget *owner = nullptr;
    // A zero-delay timer fires inside the modal loop that OCR() starts; it records the dialog's
    // owner and transient parent, then cancels so OCR() returns. A failing ASSERT here only leaves
    // the lambda.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmOCR *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        owner = dialog->parentWidget();
        transientParent = dialog->windowHandle()->transientParent();
        dialog->actCancelExecute();
    });
    frame->OCR();
    // The dialog is parented to the top-level window and its native window is transient for
    // mainWindow's, so it minimises along with it.
    EXPECT_EQ(owner, &mainWindow);
    EXPECT_EQ(transientParent, mainWindow.windowHandle());
}

TEST_F(CaptureItemTabsTest, RecognitionAddsTheAcceptedTextAfterTheContent)
{
    frame.mmoContent->setPlainText(QStringLiteral("已有一行"));
    TImageEnVect *view = frame.AddImg();
    view->Picture()->setImage(filled({60, 30}, Qt::white));
    view->Picture()->addObject(board(QRectF(0, 0, 5, 5)));

    {
        // Scoped, so the not-installed registration is undone before the installed one below is
        // made.
        RecognitionServer server(false);
        frame.OCR();
        ASSERT_EQ(prompts.shown.size(), 1);
        // The only prompt is the missing-engine text, and the board is untouched, so the engine
        // check comes before any merging.
        EXPECT_EQ(prompts.shown[0].text, TfrmOCR::EngineMissingText());
        EXPECT_EQ(view->Picture()->objectCount(), 1) << "nothing is merged without the engine";
    }

    RecognitionServer server(true);
    struct Case {
        bool accept;
        QString expected;
    };
    const QList<Case> cases = {
        {false, QStringLiteral("已有一行")},
        {true, QStringLiteral("已有一行\n第一行\n第二行")},
    };
    for (const Case &c : cases) {
        QSize given;
        // The dialog's text uses CRLF; when accepted it lands on a new line after the existing
        // content, with the CRLF shown as a plain line break.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmOCR *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The 60×30 picture arrives as 180×90, enlarged three times on each side.
            given = dialog->imgOCR->image().size();
            dialog->mmoOCR->setPlainText(QStringLiteral("第一行\r\n第二行"));
            if (c.accept)
                dialog->actOKExecute();
            else
                dialog->actCancelExecute();
        });
        frame.OCR();
        EXPECT_EQ(frame.mmoContent->toPlainText(), c.expected);
        EXPECT_EQ(given, QSize(180, 90)) << "the picture reaches the dialog enlarged three times";
        // Even the cancelled first case leaves no objects, so the board is merged into the picture
        // before the dialog opens.
        EXPECT_EQ(view->Picture()->objectCount(), 0) << "the picture is merged first";
    }
}
