// The text recognition dialog on the offscreen platform, with the real engine behind it.

#include "OcrFixture.h"

#include "ScriptedPrompts.h"
#include "TempHome.h"

#include "components/widgets/picture/SelectionImageView.h"
#include "editing/uOCR.h"
#include "platform/ocr/OcrEngine.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class OCRDialog : public ::testing::Test
{
protected:
    // The failure switches on OcrEngine are global, so they are cleared here after every test,
    // including one that stopped early on an ASSERT, and no forced failure carries into the next
    // test.
    void TearDown() override { OcrEngine::resetTestingFailures(); }

    // A 400 × 120 page with no text on it; the dialog's threefold enlargement makes it 1200 × 360,
    // and recognition of it ends in the failure prompt.
    static QImage whitePage()
    {
        QImage page(400, 120, QImage::Format_RGB32);
        page.fill(Qt::white);
        return page;
    }

    // Points are given in picture pixels and mapped through imageToViewport, so a test works at
    // any zoom. A release holds no button, a move carries NoButton as its own button but still
    // holds the given one, so the view sees a drag. sendEvent delivers the event synchronously to
    // the viewport.
    static void mouse(SelectionImageView *view, QEvent::Type type, Qt::MouseButton button, const QPointF &imagePoint)
    {
        const QPointF at = view->imageToViewport(imagePoint);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }

    // The midpoint move gives the view a step between press and end. When from equals to, all four
    // events land on one point, which is the plain click checked later.
    static void drag(SelectionImageView *view, const QPointF &from, const QPointF &to)
    {
        mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, from);
        mouse(view, QEvent::MouseMove, Qt::LeftButton, (from + to) / 2);
        mouse(view, QEvent::MouseMove, Qt::LeftButton, to);
        mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, to);
    }

    ScriptedPrompts prompts;
    TempHome home;
};

// Splits on '\n' alone: an empty memo gives one empty entry, and a memo ending in '\n' gives a
// trailing empty entry, which the failure tests count.
QStringList memoLines(const TfrmOCR &dialog)
{
    return dialog.mmoOCR->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

TEST_F(OCRDialog, ShowsItsControlsWithTheirCaptions)
{
    TfrmOCR dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("文字识别模块"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(dialog.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(dialog.font().pixelSize(), 13);

    // The tool bar, left to right.
    QToolBar *bar = dialog.barOCR;
    EXPECT_FALSE(bar->isMovable());
    EXPECT_FALSE(bar->isFloatable());
    const QList<QAction *> items = bar->actions();
    // Six items, in order: the language widget, the keep-format box, the recognise action, an
    // empty spacer label, OK and Cancel.
    ASSERT_EQ(items.size(), 6);
    QWidget *language = bar->widgetForAction(items[0]);
    ASSERT_NE(language, nullptr);
    QStringList languageTexts;
    // Only QLabel and QRadioButton children are kept, in child order, so the caption comes before
    // the two choices; layouts and other children are skipped.
    for (QObject *child : language->children()) {
        if (auto *label = qobject_cast<QLabel *>(child))
            languageTexts << label->text();
        if (auto *radio = qobject_cast<QRadioButton *>(child))
            languageTexts << radio->text();
    }
    EXPECT_EQ(languageTexts, (QStringList{QStringLiteral("语言选项"), QStringLiteral("中文简体"), QStringLiteral("英文")}));
    EXPECT_EQ(dialog.barItemLanguage->checkedId(), 0);
    EXPECT_EQ(dialog.barItemLanguage->button(0)->text(), QStringLiteral("中文简体"));
    EXPECT_EQ(dialog.barItemLanguage->button(1)->text(), QStringLiteral("英文"));
    EXPECT_EQ(bar->widgetForAction(items[1]), dialog.barItemKeepFormat);
    EXPECT_EQ(dialog.barItemKeepFormat->text(), QStringLiteral("保留图片文字格式"));
    EXPECT_TRUE(dialog.barItemKeepFormat->isChecked());
    EXPECT_EQ(items[2], dialog.actOCR);
    EXPECT_EQ(dialog.actOCR->text(), QStringLiteral("文字识别"));
    auto *spacer = qobject_cast<QLabel *>(bar->widgetForAction(items[3]));
    ASSERT_NE(spacer, nullptr);
    EXPECT_TRUE(spacer->text().isEmpty());
    // The empty label's minimum width is what pushes OK and Cancel to the right end of the bar.
    EXPECT_EQ(spacer->minimumWidth(), 377);
    EXPECT_EQ(items[4], dialog.actOK);
    EXPECT_EQ(dialog.actOK->text(), QStringLiteral("确定"));
    EXPECT_EQ(items[5], dialog.actCancel);
    EXPECT_EQ(dialog.actCancel->text(), QStringLiteral("取消"));

    // The picture above, the memo below a splitter.
    auto *splitter = qobject_cast<QSplitter *>(dialog.imgOCR->parentWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(splitter->indexOf(dialog.imgOCR), 0);
    EXPECT_EQ(splitter->indexOf(dialog.mmoOCR), 1);
    EXPECT_EQ(dialog.mmoOCR->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(dialog.mmoOCR->font().pixelSize(), 16);
    EXPECT_EQ(dialog.mmoOCR->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(dialog.mmoOCR->toPlainText().isEmpty());
}

TEST_F(OCRDialog, PictureIsEnlargedThreeTimesAndFitted)
{
    TfrmOCR dialog;
    dialog.show();
    const QImage picture = OcrFixture::load(QStringLiteral("chinese"));
    dialog.LoadPicture(picture);
    // LoadPicture keeps a copy enlarged three times in both directions, with no selection.
    EXPECT_EQ(dialog.imgOCR->image().size(), picture.size() * 3);
    EXPECT_TRUE(dialog.imgOCR->isFitting());
    EXPECT_DOUBLE_EQ(dialog.imgOCR->zoom(), dialog.imgOCR->idealZoom());
    EXPECT_FALSE(dialog.imgOCR->hasSelection());

    // The fitting zoom follows the view's size.
    dialog.showNormal();
    dialog.resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(dialog.imgOCR->zoom(), dialog.imgOCR->idealZoom());
}

TEST_F(OCRDialog, MouseSelectsARectangleAndTheRightButtonDropsIt)
{
    TfrmOCR dialog;
    dialog.show();
    dialog.LoadPicture(whitePage()); // 1200 × 360 after enlargement
    SelectionImageView *view = dialog.imgOCR;
    // Lets the view settle its fitting zoom before the zoom is read.
    QCoreApplication::processEvents();
    const double zoom = view->zoom();
    // Keeps the slack small: at a zoom of 0.1 one screen pixel already spans 11 picture pixels.
    ASSERT_GT(zoom, 0.1);
    // Example: at zoom 0.4 one screen pixel covers 2.5 picture pixels, so slack is ceil(2.5) + 1 =
    // 4.
    const int slack = int(std::ceil(1.0 / zoom)) + 1; // one screen pixel, in picture pixels

    // The selection is normalised: a drag from bottom right to top left still gives left 150 and
    // top 60.
    drag(view, QPointF(600, 300), QPointF(150, 60)); // dragged up and to the left
    ASSERT_TRUE(view->hasSelection());
    const QRect selected = view->selection();
    EXPECT_NEAR(selected.left(), 150, slack);
    EXPECT_NEAR(selected.top(), 60, slack);
    // QRect::right() is left + width − 1, so adding one gives the exclusive edge that was dragged
    // to.
    EXPECT_NEAR(selected.right() + 1, 600, slack);
    EXPECT_NEAR(selected.bottom() + 1, 300, slack);
    EXPECT_EQ(view->selectedImage().size(), selected.size());

    // The right button drops it: the whole picture is the subject again.
    mouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPointF(300, 100));
    EXPECT_FALSE(view->hasSelection());
    EXPECT_EQ(view->selectedImage().size(), view->image().size());

    // Beyond the picture's edges the rectangle stops at them.
    drag(view, QPointF(-500, -500), QPointF(5000, 100));
    EXPECT_EQ(view->selection().topLeft(), QPoint(0, 0));
    // 1199 is the last column of the 1200-pixel-wide enlarged page.
    EXPECT_EQ(view->selection().right(), 1199);

    // A click without a drag selects nothing.
    drag(view, QPointF(300, 100), QPointF(300, 100));
    EXPECT_FALSE(view->hasSelection());
}

TEST_F(OCRDialog, SelectionIsReadAloneThenTheWholePictureOnANewLine)
{
    TfrmOCR dialog;
    dialog.show();
    dialog.LoadPicture(OcrFixture::load(QStringLiteral("chinese")));
    const QStringList expected = OcrFixture::expectedLines(QStringLiteral("chinese"));
    const QRect line = OcrFixture::lineRect(2);
    // lineRect is in the fixture's own pixels; it is scaled by three because the view holds the
    // enlarged picture.
    dialog.imgOCR->setSelection(QRect(line.topLeft() * 3, line.size() * 3));

    dialog.actOCRExecute();
    EXPECT_TRUE(prompts.shown.isEmpty());
    const QString first = dialog.mmoOCR->toPlainText();
    EXPECT_EQ(first.count(QLatin1Char('\n')), 0) << first.toStdString();
    EXPECT_GE(OcrFixture::characterAccuracy(expected.at(2), first), 0.95) << first.toStdString();

    // Dropping the selection makes the next reading cover the whole picture; it is appended after
    // a new line and leaves the first reading as line one.
    mouse(dialog.imgOCR, QEvent::MouseButtonPress, Qt::RightButton, QPointF(10, 10));
    dialog.actOCRExecute();
    const QStringList lines = memoLines(dialog);
    ASSERT_EQ(lines.size(), 1 + expected.size());
    EXPECT_EQ(lines.first(), first);
    EXPECT_GE(OcrFixture::characterAccuracy(expected.join(QString()), lines.mid(1).join(QString())), 0.95);
}

TEST_F(OCRDialog, EnglishAndChineseTextForms)
{
    TfrmOCR dialog;
    // The dialog is never shown here; recognition does not depend on it.
    dialog.LoadPicture(OcrFixture::load(QStringLiteral("english")));
    dialog.barItemLanguage->button(1)->setChecked(true);
    dialog.actOCRExecute();
    dialog.barItemKeepFormat->setChecked(false);
    dialog.actOCRExecute();
    // English ignores the keep-format box: both readings are the engine's page text.
    const QString memo = dialog.mmoOCR->toPlainText();
    // The memo is two equal readings joined by one '\n'. For readings of n characters the memo has
    // 2n + 1, so half is n, left(n) is the first reading and mid(n + 1) the second.
    const int half = memo.size() / 2;
    EXPECT_EQ(memo.left(half), memo.mid(half + 1));
    EXPECT_TRUE(memo.contains(QStringLiteral("The quick brown fox jumps over the lazy dog.")));
}

TEST_F(OCRDialog, APictureWithoutTextGivesTheFailureAndAnEmptyLine)
{
    TfrmOCR dialog;
    dialog.LoadPicture(whitePage());
    dialog.actOCRExecute();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("选择区域过小,无法识别!"));
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);

    // The empty line stays: the next text starts below it. The dialog stays open for another try.
    dialog.LoadPicture(OcrFixture::render({QStringLiteral("学习是一件快乐的事情")}));
    dialog.actOCRExecute();
    EXPECT_EQ(prompts.shown.size(), 1);
    // The failed reading left an empty first line, so the text read next starts on the second.
    EXPECT_EQ(dialog.mmoOCR->toPlainText(), QStringLiteral("\n学习是一件快乐的事情"));

    // A selection too small to hold a letter fails the same way.
    dialog.imgOCR->setSelection(QRect(0, 0, 2, 2));
    dialog.actOCRExecute();
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[1].text, QStringLiteral("选择区域过小,无法识别!"));
    // An empty line, the text, then the empty line of the second failure: "\n…\n" splits into
    // three.
    EXPECT_EQ(memoLines(dialog).size(), 3);
}

TEST_F(OCRDialog, MissingLanguageIsReportedAndAddsNothing)
{
    TfrmOCR dialog;
    dialog.LoadPicture(OcrFixture::render({QStringLiteral("Study 123")}));
    // Only English is marked missing; choosing it must give the warning and, unlike a failed
    // reading, add no line to the memo.
    OcrEngine::setLanguageMissingForTesting(OcrLanguage::English, true);
    dialog.barItemLanguage->button(1)->setChecked(true);
    dialog.actOCRExecute();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Warning);
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral("您的机器上没有安装汉字识别包,无法进行识别！\r请从群内或站内下载安装汉字识别补丁包..."));
    EXPECT_TRUE(dialog.mmoOCR->toPlainText().isEmpty());

    // A failing engine is reported as well and adds nothing either, whichever language is chosen.
    OcrEngine::setEngineFailureForTesting(true);
    dialog.barItemLanguage->button(0)->setChecked(true);
    dialog.actOCRExecute();
    EXPECT_EQ(prompts.shown.size(), 2);
    EXPECT_TRUE(dialog.mmoOCR->toPlainText().isEmpty());

    // Back again: the first line of the memo is the first text read.
    OcrEngine::resetTestingFailures();
    dialog.actOCRExecute();
    // With keep-format on, the Chinese reading joins words without separators, so the rendered
    // "Study 123" comes back without its space.
    EXPECT_EQ(dialog.mmoOCR->toPlainText(), QStringLiteral("Study123")) << dialog.mmoOCR->toPlainText().toStdString();
}

TEST_F(OCRDialog, ALongRecognitionKeepsTheWindowAliveAndCannotBeStartedTwice)
{
    TfrmOCR dialog;
    dialog.show();
    dialog.LoadPicture(OcrFixture::load(QStringLiteral("chinese")));

    int starts = 0;
    int ticks = 0;
    bool checked = false;
    // The ticker counts only while it runs: it starts once recognition has begun and stops once
    // actOCRExecute returns, so ticks show the event loop ran during the reading.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    QObject::connect(&dialog, &TfrmOCR::recognitionStarted, [&] {
        ++starts;
        ticker.start(5);
        // Everything that could start, end or change a recognition is off while it runs.
        EXPECT_TRUE(dialog.isRecognising());
        EXPECT_FALSE(dialog.actOCR->isEnabled());
        EXPECT_FALSE(dialog.actOK->isEnabled());
        EXPECT_FALSE(dialog.actCancel->isEnabled());
        EXPECT_FALSE(dialog.barItemLanguage->button(1)->isEnabled());
        EXPECT_FALSE(dialog.barItemKeepFormat->isEnabled());
        // Each of these tries to start another recognition or end the dialog mid-reading. starts
        // staying at 1 and the dialog staying visible show all of them are ignored.
        dialog.actOCRExecute();
        dialog.actOCR->trigger();
        dialog.reject();
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        checked = true;
    });
    dialog.actOCRExecute();
    ticker.stop();

    EXPECT_TRUE(checked);
    EXPECT_EQ(starts, 1);
    EXPECT_GT(ticks, 0) << "the event loop ran while the engine was reading";
    EXPECT_FALSE(dialog.isRecognising());
    EXPECT_TRUE(dialog.actOCR->isEnabled());
    EXPECT_TRUE(dialog.actOK->isEnabled());
    EXPECT_TRUE(dialog.barItemLanguage->button(1)->isEnabled());
    EXPECT_EQ(memoLines(dialog).size(), OcrFixture::chineseLines().size());
    // The busy cursor set for the reading must be removed again once it ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OCRDialog, OkCancelAndTheCloseBoxEndTheDialog)
{
    struct Case {
        const char *name;
        std::function<void(TfrmOCR &)> end;
        int result;
    };
    const QList<Case> cases = {
        {"OK", [](TfrmOCR &d) { d.actOK->trigger(); }, QDialog::Accepted},
        {"Cancel", [](TfrmOCR &d) { d.actCancel->trigger(); }, QDialog::Rejected},
        {"close box", [](TfrmOCR &d) { d.close(); }, QDialog::Rejected},
    };
    // Each case gets a new dialog. The zero-delay timer fires once exec's own loop runs, so the
    // ending happens inside exec and its return value is checked. The memo text must survive every
    // way of ending.
    for (const Case &c : cases) {
        TfrmOCR dialog;
        dialog.mmoOCR->setPlainText(QStringLiteral("识别的文字"));
        // Capturing c and dialog by reference is sound because exec blocks until the lambda has
        // run, all within this loop pass.
        QTimer::singleShot(0, &dialog, [&] { c.end(dialog); });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
        EXPECT_EQ(dialog.mmoOCR->toPlainText(), QStringLiteral("识别的文字"));
    }
}

TEST_F(OCRDialog, RecognitionLeavesNoFileBehind)
{
    const QString start = QDir::currentPath();
    // The working folder's files are listed beforehand, so anything recognition writes there shows
    // up as a difference.
    const QStringList before = QDir::current().entryList(QDir::Files);
    {
        TfrmOCR dialog;
        dialog.LoadPicture(OcrFixture::load(QStringLiteral("english")));
        dialog.barItemLanguage->button(1)->setChecked(true);
        dialog.actOCRExecute();
        // The second reading is of a page without text and fails; a failing reading must leave no
        // file behind either.
        dialog.LoadPicture(whitePage());
        dialog.actOCRExecute();
    }
    QStringList written;
    // Hidden files and subfolders are walked too, so no file written anywhere under the temporary
    // home goes unnoticed.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QDir(start).entryList(QDir::Files), before);
}

TEST_F(OCRDialog, ClosingTheDialogEndsTheEngines)
{
    // The engines of both languages read while the dialog is open and end when it closes; the next
    // dialog's first reading starts its language again.
    int team = 0;
    {
        TfrmOCR dialog;
        dialog.LoadPicture(OcrFixture::load(QStringLiteral("chinese")));
        dialog.actOCRExecute();
        dialog.barItemLanguage->button(1)->setChecked(true);
        dialog.actOCRExecute();
        // team is the number of workers one language's engine runs. With both languages started,
        // the instance count is two teams, which assumes each language runs the same number of
        // workers.
        team = OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese)->workerCount();
        EXPECT_GE(team, 1);
        EXPECT_EQ(OcrEngine::instanceCount(), 2 * team);
    }
    EXPECT_EQ(OcrEngine::instanceCount(), 0);

    const int chineseStarts = OcrEngine::startCount(OcrLanguage::SimplifiedChinese);
    const int englishStarts = OcrEngine::startCount(OcrLanguage::English);
    {
        TfrmOCR dialog;
        dialog.LoadPicture(OcrFixture::load(QStringLiteral("chinese")));
        dialog.actOCRExecute();
        EXPECT_EQ(memoLines(dialog).size(), OcrFixture::chineseLines().size());
        // This dialog reads only Chinese, so only one team is running and only the Chinese start
        // count rises.
        EXPECT_EQ(OcrEngine::instanceCount(), team);
        EXPECT_EQ(OcrEngine::startCount(OcrLanguage::SimplifiedChinese), chineseStarts + 1);
        EXPECT_EQ(OcrEngine::startCount(OcrLanguage::English), englishStarts);
    }
    EXPECT_EQ(OcrEngine::instanceCount(), 0);
}
