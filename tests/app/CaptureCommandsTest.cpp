// The main window's side of capturing and editing: the capture commands and the window's mode around
// them, the hot keys' commands, the tool panel's wiring, removing item tabs, the hot-key dialog, and what
// a running batch refuses. Captures come from a fake source that fires the capture component's events as
// the component does.

#include "ItemDatabaseFixture.h"
#include "ModalDialogs.h"

#include "app/CaptureHotKeys.h"
#include "app/CaptureToolPanel.h"
#include "app/uCustomHotKey.h"
#include "app/uZorventMain.h"
#include "capture/KioCapture.h"
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/CaptureSource.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "store/udmMain.h"

#include <QAction>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <stdexcept>

namespace {

QImage filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Captures as the screen capture component makes them: the before-capture event, then a picture with
// the after-capture event, or nothing (the selection closed) without it, or a failure.
class FakeCapture : public CaptureSource
{
public:
    enum class Outcome { Picture, Closed, Fails };

    explicit FakeCapture(TKioScreenCapture *component)
        : m_component(component)
    {
    }

    std::unique_ptr<QImage> CaptureSelection() override
    {
        ++asked;
        if (m_component->OnBeforeCapture)
            m_component->OnBeforeCapture(m_component);
        if (during)
            during();
        switch (outcome) {
        case Outcome::Closed:
            return nullptr;
        case Outcome::Fails:
            throw std::runtime_error("无法读取屏幕。");
        case Outcome::Picture:
            break;
        }
        if (m_component->OnAfterCapture)
            m_component->OnAfterCapture(m_component);
        return std::make_unique<QImage>(picture);
    }

    Outcome outcome = Outcome::Picture;
    QImage picture = filled({120, 80}, Qt::red);
    std::function<void()> during;
    int asked = 0;

private:
    TKioScreenCapture *m_component;
};

// Answers Yes/No boxes after running `whileAsked`, as if it happened while the question was open.
class AnswerAfter : public Prompts
{
public:
    AnswerAfter(std::function<void()> whileAsked, int answer)
        : m_whileAsked(std::move(whileAsked))
        , m_answer(answer)
        , m_previous(Prompts::setInstance(this))
    {
    }
    ~AnswerAfter() override { Prompts::setInstance(m_previous); }

    int messageBox(const QString &, const QString &text, Icon, Buttons) override
    {
        asked << text;
        if (m_whileAsked)
            m_whileAsked();
        return m_answer;
    }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }

    QStringList asked;

private:
    std::function<void()> m_whileAsked;
    int m_answer;
    Prompts *m_previous;
};

class CaptureCommandsTest : public ItemDatabaseTest
{
protected:
    void TearDown() override
    {
        window.reset();
        ItemDatabaseTest::TearDown();
    }

    TfrmZorventMain &open()
    {
        window = std::make_unique<TfrmZorventMain>();
        window->show();
        QTest::qWait(20);
        capture = std::make_unique<FakeCapture>(window->captureMain);
        window->myCapture = std::make_unique<TCapture>(window->pcCapture, capture.get());
        return *window;
    }

    // An item tab whose current picture is filled with `colour`.
    TfraCaptureItem *itemWithPicture(const QColor &colour = Qt::gray)
    {
        TfraCaptureItem *item = window->myCapture->CreateCaptureItem(QString());
        TImageEnVect *view = item->AddImg();
        view->Picture()->setImage(filled({200, 150}, colour));
        view->Update();
        return item;
    }

    std::unique_ptr<TfrmZorventMain> window;
    std::unique_ptr<FakeCapture> capture;
};

} // namespace

TEST_F(CaptureCommandsTest, ACaptureMinimisesTheWindowAndLeavesItInNormalModeHoweverItEnds)
{
    const struct {
        const char *what;
        FakeCapture::Outcome outcome;
        int tabs;
        int errors;
    } cases[] = {
        {"a picture", FakeCapture::Outcome::Picture, 1, 0},
        {"the selection closed without one", FakeCapture::Outcome::Closed, 0, 0},
        {"the screen cannot be read", FakeCapture::Outcome::Fails, 0, 1},
    };
    for (const auto &c : cases) {
        TfrmZorventMain &w = open();
        capture->outcome = c.outcome;
        TAppPattern during = apNormal;
        bool minimisedDuring = false;
        capture->during = [&] {
            during = w.myAppPattern;
            minimisedDuring = w.isMinimized();
        };
        w.actCapture_TiMu->trigger();

        EXPECT_EQ(capture->asked, 1) << c.what;
        EXPECT_EQ(during, apCapture) << c.what;
        EXPECT_TRUE(minimisedDuring) << c.what;
        EXPECT_EQ(w.myAppPattern, apNormal) << c.what;
        // The window stays in the task bar until the learner calls it back.
        EXPECT_TRUE(w.isMinimized()) << c.what;
        EXPECT_EQ(w.pcCapture->count(), c.tabs) << c.what;
        EXPECT_EQ(prompts.shown.size(), c.errors) << c.what;
        prompts.shown.clear();

        // The next capture runs: nothing is left refusing it.
        capture->outcome = FakeCapture::Outcome::Picture;
        capture->during = nullptr;
        w.actCapture_TiMu->trigger();
        EXPECT_EQ(capture->asked, 2) << c.what;
        EXPECT_EQ(w.pcCapture->count(), c.tabs + 1) << c.what;
        window.reset();
    }
}

TEST_F(CaptureCommandsTest, CapturesRunOnlyInNormalModeAndOpenTheItemsPictures)
{
    TfrmZorventMain &w = open();
    for (TAppPattern pattern : {apZorvent, apCapture, apEdit}) {
        w.myAppPattern = pattern;
        w.actCapture_TiMu->trigger();
        w.HotKeyOperate(CaptureHotKeys::C_TiMu_ID);
        EXPECT_EQ(capture->asked, 0) << pattern;
        EXPECT_EQ(w.myAppPattern, pattern);
        EXPECT_TRUE(prompts.shown.isEmpty());
    }
    w.myAppPattern = apNormal;

    // A new item shows its picture area.
    w.actCapture_TiMu->trigger();
    ASSERT_EQ(w.pcCapture->count(), 1);
    TfraCaptureItem *item = w.myCapture->CurItem();
    EXPECT_EQ(item->splitCaptureItem->State(), TcxSplitter::SplitterState::Opened);
    EXPECT_EQ(item->CurImg()->Picture()->flattened(), capture->picture);

    // Even a capture that brings nothing opens the current item's pictures.
    item->splitCaptureItem->CloseSplitter();
    capture->outcome = FakeCapture::Outcome::Closed;
    w.actCapture_Annex->trigger();
    EXPECT_EQ(item->splitCaptureItem->State(), TcxSplitter::SplitterState::Opened);
}

TEST_F(CaptureCommandsTest, EachHotKeyRunsItsCommand)
{
    TfrmZorventMain &w = open();
    // Without an X11 session no key is registered, and nothing is said about it.
    const QList<int> all = {CaptureHotKeys::C_TiMu_ID, CaptureHotKeys::C_Annex_ID, CaptureHotKeys::Ctrl_TiMu_ID,
                            CaptureHotKeys::Restore_Window, CaptureHotKeys::Replace_CurImg};
    EXPECT_EQ(w.RegisterMyHotKeys(), all);
    EXPECT_TRUE(prompts.shown.isEmpty());

    const struct {
        int id;
        QAction *action;
    } cases[] = {
        {CaptureHotKeys::C_TiMu_ID, w.actCapture_TiMu},
        {CaptureHotKeys::C_Annex_ID, w.actCapture_Annex},
        {CaptureHotKeys::Ctrl_TiMu_ID, w.actCapture_CTiMu},
        {CaptureHotKeys::Replace_CurImg, w.actCapture_Replace_CurImg},
        {CaptureHotKeys::Restore_Window, nullptr},
        {0, nullptr},
        {6, nullptr},
    };
    capture->outcome = FakeCapture::Outcome::Closed;
    w.actInput_Blank->trigger();
    for (const auto &c : cases) {
        QList<QAction *> ran;
        for (QAction *a : {w.actCapture_TiMu, w.actCapture_Annex, w.actCapture_CTiMu, w.actCapture_Replace_CurImg})
            QObject::connect(a, &QAction::triggered, &w, [&ran, a] { ran << a; });
        w.HotKeyOperate(c.id);
        EXPECT_EQ(ran, c.action ? QList<QAction *>{c.action} : QList<QAction *>{}) << c.id;
        for (QAction *a : {w.actCapture_TiMu, w.actCapture_Annex, w.actCapture_CTiMu, w.actCapture_Replace_CurImg})
            QObject::disconnect(a, &QAction::triggered, &w, nullptr);
    }
}

TEST_F(CaptureCommandsTest, TheRestoreKeyBringsTheWindowBackMaximisedOnTheCapturePage)
{
    TfrmZorventMain &w = open();
    ASSERT_TRUE(w.isMaximized());
    // Captured from the list page, and from the backstage view opened over the capture page.
    const struct {
        int tab;
        bool backstage;
    } starts[] = {{0, false}, {1, true}};
    for (const auto &start : starts) {
        SCOPED_TRACE(start.backstage ? "backstage" : "list page");
        w.rbnMain->setCurrentIndex(start.tab);
        if (start.backstage)
            w.rbnMain->applicationButton()->click();
        ASSERT_EQ(w.bgViewMain->isVisible(), start.backstage);
        w.actCapture_TiMu->trigger();
        ASSERT_TRUE(w.isMinimized());

        w.HotKeyOperate(CaptureHotKeys::Restore_Window);
        EXPECT_FALSE(w.isMinimized());
        EXPECT_TRUE(w.isMaximized());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.rbnMain->currentIndex(), 1);
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsCapture);
        EXPECT_FALSE(w.bgViewMain->isVisible());
    }
}

TEST_F(CaptureCommandsTest, ThePanelsButtonsAndSpinEditsReachTheCurrentItem)
{
    TfrmZorventMain &w = open();
    CaptureToolPanel *panel = w.layoutCtrlCaptureTool;
    // Nothing to work on: nothing happens.
    QTest::mouseClick(panel->button(18), Qt::LeftButton);
    panel->spinEdtRubberWidth->setValue(9);
    EXPECT_TRUE(prompts.shown.isEmpty());

    TfraCaptureItem *item = itemWithPicture();
    panel->spinEdtRubberWidth->setValue(12);
    EXPECT_EQ(item->State(), otEraser);
    // Another tool ends the eraser first.
    QTest::mouseClick(panel->button(24), Qt::LeftButton);
    EXPECT_EQ(item->State(), otText);
    QTest::mouseClick(panel->button(18), Qt::LeftButton);
    EXPECT_EQ(item->State(), otEraser);
    panel->spinEdtFontSize->setValue(30);
    EXPECT_EQ(item->State(), otText);

    // Blanking the current picture leaves it black and white.
    PictureModel *picture = item->CurImg()->Picture();
    const quint64 before = picture->revision();
    QTest::mouseClick(panel->button(6), Qt::LeftButton);
    EXPECT_NE(picture->revision(), before);

    // During a capture every button says so.
    w.myAppPattern = apCapture;
    QTest::mouseClick(panel->button(6), Qt::LeftButton);
    w.myAppPattern = apNormal;
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("您正在抓取图片..."));
}

TEST_F(CaptureCommandsTest, RemovingAnItemRemovesTheTabAskedAboutEvenWhenACaptureLandsMeanwhile)
{
    const struct {
        const char *what;
        std::function<void(TfrmZorventMain &)> command;
        QString question;
    } commands[] = {
        {"移除 当前内容", [](TfrmZorventMain &w) { w.actCR_RemoveCur->trigger(); }, QStringLiteral("是否确认要移除当前项?")},
        {"the tab's close button", [](TfrmZorventMain &w) { emit w.pcCapture->OnClose(); },
         QStringLiteral("是否确认要移除该项?")},
    };
    for (const auto &c : commands) {
        TfrmZorventMain &w = open();
        {
            // With no tab nothing is asked.
            AnswerAfter answers(nullptr, Prompts::IdYes);
            c.command(w);
            EXPECT_TRUE(answers.asked.isEmpty()) << c.what;
        }
        TfraCaptureItem *first = itemWithPicture(Qt::blue);
        TfraCaptureItem *second = itemWithPicture(Qt::green);
        {
            AnswerAfter answers(nullptr, Prompts::IdNo);
            c.command(w);
            EXPECT_EQ(answers.asked, QStringList{c.question}) << c.what;
            EXPECT_EQ(w.pcCapture->count(), 2) << c.what;
        }
        {
            // F2 while the question is open: the new capture becomes the active tab and stays.
            AnswerAfter answers([&w] { w.HotKeyOperate(CaptureHotKeys::C_TiMu_ID); }, Prompts::IdYes);
            c.command(w);
            EXPECT_EQ(capture->asked, 1) << c.what;
        }
        ASSERT_EQ(w.pcCapture->count(), 2) << c.what;
        EXPECT_EQ(w.myCapture->GetItem(0), first) << c.what;
        EXPECT_NE(w.myCapture->GetItem(1), second) << c.what;
        EXPECT_EQ(w.myCapture->GetItem(1)->CurImg()->Picture()->flattened(), capture->picture) << c.what;
        window.reset();
    }
}

TEST_F(CaptureCommandsTest, ABatchRefusesTheToolPanelTabClosesAndCapturesWhileItRuns)
{
    TfrmZorventMain &w = open();
    TfraCaptureItem *first = itemWithPicture(Qt::darkGray);
    itemWithPicture(Qt::lightGray);
    PictureModel *picture = first->CurImg()->Picture();
    AnswerAfter answers(nullptr, Prompts::IdYes);

    bool busy = false;
    quint64 revisionDuring = 0;
    QTimer::singleShot(0, &w, [&] {
        busy = w.myCapture->Busy();
        revisionDuring = picture->revision();
        w.btnShuiPingAllItemClick(9);
        w.actCR_RemoveCur->trigger();
        emit w.pcCapture->OnClose();
        w.HotKeyOperate(CaptureHotKeys::C_TiMu_ID);
        w.actCapture_Annex->trigger();
        w.actInput_Blank->trigger();
        w.actCR_SaveCur->trigger();
    });
    // "漂白所有项"
    QTest::mouseClick(w.layoutCtrlCaptureTool->button(4), Qt::LeftButton);

    EXPECT_TRUE(busy);
    EXPECT_EQ(first->State(), otNone);
    EXPECT_TRUE(answers.asked.isEmpty());
    EXPECT_EQ(capture->asked, 0);
    EXPECT_EQ(w.pcCapture->count(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), 0);
    // The batch itself ran.
    EXPECT_NE(picture->revision(), revisionDuring);
}

TEST_F(CaptureCommandsTest, TheHotKeyButtonRunsTheDialogWithTheKeysSuspended)
{
    TfrmZorventMain &w = open();
    bool suspended = false;
    WhileModal<TfrmCustomHotKey>(
        [&](TfrmCustomHotKey *dialog) {
            suspended = w.hotKeys->isSuspended();
            dialog->close();
        },
        [&] {
            w.btnCustomHotKey->trigger();
            return 0;
        });
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(w.hotKeys->isSuspended());
}
