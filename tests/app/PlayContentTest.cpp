// The recitation player: stepping through items by key in both modes, its keys, its window, and the items
// that cannot be shown.

#include "DocumentLines.h"
#include "ItemDatabaseFixture.h"
#include "QtPrinters.h"

#include "app/uPlayContent.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/widgets/TRichViewEdit.h"
#include "platform/ChineseFonts.h"
#include "platform/PictureCodec.h"
#include "store/uCLS_TiMu.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

QByteArray Png(int width, int height, QColor color)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    return PictureCodec::encodePng(picture);
}


class PlayContentTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        ChineseFonts::installSubstitutes();
        addCategory(QStringLiteral("C1"), QStringLiteral("语文"));
        addNode(QStringLiteral("N1"), QStringLiteral("C1"), QStringLiteral("第一章"));
        addItem(QStringLiteral("T1"), QStringLiteral("静夜思"), QStringLiteral("诗"), QStringLiteral("床前明月光"));
        addPicture(QStringLiteral("P1"), QStringLiteral("T1"), 0, Png(1600, 400, Qt::blue));
        addItem(QStringLiteral("T2"), QStringLiteral("勾股定理"), QString(), QStringLiteral("a²+b²=c²"));
        addItem(QStringLiteral("T3"), QStringLiteral("长江"), QStringLiteral("地理"), QString());
        addPicture(QStringLiteral("P3"), QStringLiteral("T3"), 0, Png(200, 50, Qt::green));
    }

    static void addItem(const QString &id, const QString &topic, const QString &keywords, const QString &content)
    {
        RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                        "values(%s,%s,%s,%D,%s,%s,%s)"),
                         {id, QStringLiteral("N1"), QStringLiteral("2013-03-07"), 1, topic, keywords, content}));
    }

    // Opens the player the way the item list does: the keys handed over, the first item loaded and played.
    std::unique_ptr<TfrmPlayContent> open(const QStringList &keys)
    {
        auto form = std::make_unique<TfrmPlayContent>();
        form->iids = keys;
        form->LoadItem();
        form->play();
        form->show();
        // The size of a real screen; the test platform's screen is narrower than the stage.
        form->setWindowState(Qt::WindowNoState);
        form->resize(1280, 900);
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    QStringList stage(const TfrmPlayContent &form) const { return DocumentLines(form.richEdtStage->document()); }

    // What each fixture item shows: its title, and the rest of it. The stage ends with an empty paragraph.
    const QStringList title1 = {"标题：静夜思"};
    const QStringList body1 = {"内容：床前明月光", "关键字：诗", "<P1 738x184>"};
    const QStringList title2 = {"标题：勾股定理"};
    const QStringList body2 = {"内容：a²+b²=c²"};
    const QStringList title3 = {"标题：长江"};
    const QStringList body3 = {"关键字：地理", "<P3 200x50>"};
    const QStringList end = {""};
};

struct Step {
    Qt::Key key;
    int idIndex;
    int pIndex;
    QStringList shown;
};

void RunSteps(TfrmPlayContent &form, QWidget *target, const QList<Step> &steps)
{
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n << ": " << QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(target, step.key);
        EXPECT_EQ(form.IDIndex, step.idIndex);
        EXPECT_EQ(form.pIndex, step.pIndex);
        EXPECT_EQ(form.CurID(), form.iids.value(step.idIndex));
        EXPECT_EQ(DocumentLines(form.richEdtStage->document()), step.shown);
        EXPECT_TRUE(form.richEdtStage->isReadOnly());
    }
}

TEST_F(PlayContentTest, TestModeRevealsEachItemThenStopsAtBothEnds)
{
    const auto form = open({"T1", "T2", "T3"});
    EXPECT_EQ(form->tag, 1);
    EXPECT_TRUE(form->rbPart->isChecked());
    EXPECT_EQ(form->itemCount(), 3);
    EXPECT_EQ(form->IDIndex, 0);
    EXPECT_EQ(stage(*form), title1 + end);

    RunSteps(*form, form.get(),
             {
                 {Qt::Key_Space, 0, 1, title1 + body1 + end},
                 {Qt::Key_Space, 1, 0, title2 + end},
                 {Qt::Key_Space, 1, 1, title2 + body2 + end},
                 {Qt::Key_Space, 2, 0, title3 + end},
                 {Qt::Key_Space, 2, 1, title3 + body3 + end},
                 {Qt::Key_Space, 2, 1, title3 + body3 + end}, // past the end: nothing
                 {Qt::Key_Backspace, 2, 0, title3 + end},      // back to the title of the same item
                 {Qt::Key_Backspace, 1, 0, title2 + end},      // the previous item's title only
                 {Qt::Key_Backspace, 0, 0, title1 + end},
                 {Qt::Key_Backspace, 0, 0, title1 + end}, // past the start: nothing
                 {Qt::Key_Space, 0, 1, title1 + body1 + end},
                 {Qt::Key_Backspace, 0, 0, title1 + end},
             });
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PlayContentTest, WholeItemModeStepsWholeItemsAndStopsAtBothEnds)
{
    const auto form = open({"T1", "T2", "T3"});
    QTest::keyClick(form.get(), Qt::Key_Space);
    QTest::keyClick(form.get(), Qt::Key_Space);
    ASSERT_EQ(form->IDIndex, 1);

    // Checking the other mode starts again from the first item.
    form->rbEntire->click();
    EXPECT_EQ(form->tag, 0);
    EXPECT_EQ(form->IDIndex, 0);
    EXPECT_EQ(form->pIndex, 0);
    EXPECT_EQ(stage(*form), title1 + body1 + end);

    RunSteps(*form, form.get(),
             {
                 {Qt::Key_Space, 1, 0, title2 + body2 + end},
                 {Qt::Key_Space, 2, 0, title3 + body3 + end},
                 {Qt::Key_Space, 2, 0, title3 + body3 + end}, // past the end
                 {Qt::Key_Backspace, 1, 0, title2 + body2 + end},
                 {Qt::Key_Backspace, 0, 0, title1 + body1 + end},
                 {Qt::Key_Backspace, 0, 0, title1 + body1 + end}, // past the start
             });

    // Back to test mode from the third item: the first item's title.
    QTest::keyClick(form.get(), Qt::Key_Space);
    QTest::keyClick(form.get(), Qt::Key_Space);
    form->rbPart->click();
    EXPECT_EQ(form->tag, 1);
    EXPECT_EQ(form->IDIndex, 0);
    EXPECT_EQ(form->pIndex, 0);
    EXPECT_EQ(stage(*form), title1 + end);

    // Clicking the mode that is already checked changes nothing.
    QTest::keyClick(form.get(), Qt::Key_Space);
    form->rbPart->click();
    EXPECT_EQ(form->pIndex, 1);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(PlayContentTest, ReplayGoesBackToTheFirstItemAtItsFirstStepInEitherMode)
{
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const auto form = open({"T3", "T2", "T1", "T2", "T1", "T3"});
        if (mode == 0)
            form->rbEntire->click();
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(form.get(), Qt::Key_Space);
        ASSERT_EQ(form->IDIndex, mode == 0 ? 5 : 4);

        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(form->IDIndex, 0);
        EXPECT_EQ(form->pIndex, 0);
        EXPECT_EQ(stage(*form), mode == 0 ? title3 + body3 + end : title3 + end);

        // The button does the same.
        QTest::keyClick(form.get(), Qt::Key_Space);
        QTest::keyClick(form.get(), Qt::Key_Space);
        form->btnReplay->click();
        EXPECT_EQ(form->IDIndex, 0);
        EXPECT_EQ(form->pIndex, 0);
        EXPECT_EQ(stage(*form), mode == 0 ? title3 + body3 + end : title3 + end);
    }
}

TEST_F(PlayContentTest, ButtonsStepLikeTheirKeys)
{
    const auto form = open({"T1", "T2"});
    form->btnNext->click();
    EXPECT_EQ(stage(*form), title1 + body1 + end);
    form->btnNext->click();
    EXPECT_EQ(stage(*form), title2 + end);
    form->btnPrior->click();
    EXPECT_EQ(form->IDIndex, 0);
    EXPECT_EQ(stage(*form), title1 + end);
}

// The keys reach the window first: a focused button, radio button or the stage never sees them, and other
// keys still reach the focused control.
TEST_F(PlayContentTest, SpaceBackspaceAndEscNeverReachTheFocusedControl)
{
    const auto form = open({"T1", "T2", "T3"});
    QSignalSpy replayClicks(form->btnReplay, &QPushButton::clicked);
    QSignalSpy priorClicks(form->btnPrior, &QPushButton::clicked);

    form->btnReplay->setFocus();
    QTest::keyClick(form->btnReplay, Qt::Key_Space);
    EXPECT_EQ(replayClicks.count(), 0);
    EXPECT_EQ(form->pIndex, 1) << "Space ran Next";
    QTest::keyClick(form->btnReplay, Qt::Key_Space);
    EXPECT_EQ(form->IDIndex, 1);

    // Backspace clicks the prior button, whatever has the focus.
    form->rbEntire->setFocus();
    QTest::keyClick(form->rbEntire, Qt::Key_Backspace);
    EXPECT_EQ(priorClicks.count(), 1);
    EXPECT_EQ(form->IDIndex, 0);
    QTest::keyClick(form->rbEntire, Qt::Key_Space);
    EXPECT_FALSE(form->rbEntire->isChecked()) << "Space toggled the focused radio button";
    EXPECT_EQ(form->tag, 1);
    EXPECT_EQ(form->pIndex, 1);

    // Other keys pass on: the arrow key moves the radio buttons' check, which changes the mode.
    form->rbPart->setFocus();
    QTest::keyClick(form->rbPart, Qt::Key_Left);
    EXPECT_TRUE(form->rbEntire->isChecked());
    EXPECT_EQ(form->tag, 0);

    // The stage keeps its text whatever is typed into it, and Space there steps.
    form->richEdtStage->setFocus();
    const QStringList before = stage(*form);
    QTest::keyClicks(form->richEdtStage, QStringLiteral("x"));
    QTest::keyClick(form->richEdtStage, Qt::Key_Delete);
    EXPECT_EQ(stage(*form), before);
    QTest::keyClick(form->richEdtStage, Qt::Key_Space);
    EXPECT_EQ(form->IDIndex, 1);
    EXPECT_EQ(stage(*form), title2 + body2 + end);
    // Ctrl+R reaches the window's action from the stage too.
    QTest::keyClick(form->richEdtStage, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(form->IDIndex, 0);
    EXPECT_EQ(stage(*form), title1 + body1 + end);

    QTest::keyClick(form->richEdtStage, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(replayClicks.count(), 0);
}

// A shortcut on one of the three keys elsewhere in the program does not take it from the player.
TEST_F(PlayContentTest, ShortcutsOfOtherWindowsDoNotTakeThePlayersKeys)
{
    QWidget other;
    QList<QAction *> actions;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Escape}) {
        auto *action = new QAction(&other);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::ApplicationShortcut);
        other.addAction(action);
        actions.append(action);
    }
    other.show();
    QSignalSpy space(actions[0], &QAction::triggered), backspace(actions[1], &QAction::triggered),
        escape(actions[2], &QAction::triggered);

    const auto form = open({"T1", "T2"});
    form->btnNext->setFocus();
    QTest::keyClick(form->btnNext, Qt::Key_Space);
    EXPECT_EQ(form->pIndex, 1);
    QTest::keyClick(form->btnNext, Qt::Key_Backspace);
    EXPECT_EQ(form->pIndex, 0);
    QTest::keyClick(form->btnNext, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(space.count() + backspace.count() + escape.count(), 0);
}

TEST_F(PlayContentTest, EscOrTheCloseBoxEndsTheModalRun)
{
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close box");
        TfrmPlayContent form;
        form.iids = QStringList({"T1", "T2"});
        form.LoadItem();
        form.play();
        bool stepped = false, modal = false;
        QTimer::singleShot(0, &form, [&] {
            modal = form.isModal();
            QTest::keyClick(&form, Qt::Key_Space);
            QTest::keyClick(&form, Qt::Key_Space);
            stepped = form.IDIndex == 1;
            if (byEsc)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.close();
        });
        EXPECT_EQ(form.exec(), int(QDialog::Rejected));
        EXPECT_TRUE(stepped);
        EXPECT_TRUE(modal);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(form.isMaximized());
    }
}

TEST_F(PlayContentTest, UnknownModeStepsNowhere)
{
    const auto form = open({"T1", "T2"});
    form->tag = 2;
    QTest::keyClick(form.get(), Qt::Key_Space);
    QTest::keyClick(form.get(), Qt::Key_Space);
    QTest::keyClick(form.get(), Qt::Key_Backspace);
    EXPECT_EQ(form->IDIndex, 0);
    EXPECT_EQ(form->pIndex, 0);
    EXPECT_EQ(stage(*form), title1 + end);
}

// An item deleted since the list was taken shows an empty stage; the learner steps past it in either mode.
TEST_F(PlayContentTest, AMissingItemDoesNotStopTheRecitation)
{
    const auto form = open({"T1", "gone", "T3"});
    RunSteps(*form, form.get(),
             {
                 {Qt::Key_Space, 0, 1, title1 + body1 + end},
                 {Qt::Key_Space, 1, 0, {""}},
                 {Qt::Key_Space, 1, 1, {""}},
                 {Qt::Key_Space, 2, 0, title3 + end},
                 {Qt::Key_Backspace, 1, 0, {""}},
             });
    form->rbEntire->click();
    RunSteps(*form, form.get(),
             {
                 {Qt::Key_Space, 1, 0, {""}},
                 {Qt::Key_Space, 2, 0, title3 + body3 + end},
             });
    EXPECT_TRUE(prompts.shown.isEmpty());

    // Deleted while the player runs: the same.
    RunSQL(QStringLiteral("delete from TiMu where TiMuID = 'T1'"));
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(stage(*form), QStringList({""}));
    QTest::keyClick(form.get(), Qt::Key_Space);
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(stage(*form), title3 + body3 + end);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(PlayContentTest, AnUndecodablePictureShowsAPlaceholderAndTheRecitationGoesOn)
{
    const QByteArray good = Png(30, 20, Qt::red);
    addItem(QStringLiteral("B"), QStringLiteral("坏图"), QString(), QString());
    addPicture(QStringLiteral("PB1"), QStringLiteral("B"), 0, good.left(good.size() / 2));
    addPicture(QStringLiteral("PB2"), QStringLiteral("B"), 1, good);
    const QStringList broken = {"标题：坏图", "【图片无法显示】", "<PB2 30x20>"};

    const auto form = open({"T1", "B", "T3"});
    QTest::keyClick(form.get(), Qt::Key_Space);
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(stage(*form), QStringList({"标题：坏图", ""}));
    EXPECT_TRUE(prompts.shown.isEmpty());
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(stage(*form), broken + end);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(prompts.shown[0].text.startsWith(QStringLiteral("第1张图片无法显示："))) << prompts.shown[0].text.toStdString();
    EXPECT_TRUE(form->richEdtStage->isReadOnly());

    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->IDIndex, 2);
    EXPECT_EQ(stage(*form), title3 + end);
    form->rbEntire->click();
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(stage(*form), broken + end);
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(stage(*form), title3 + body3 + end);
    EXPECT_TRUE(form->isVisible());
}

// The database cannot be read for one step: the error is shown once, the stage is empty, and once the
// database is back the recitation goes on from where the learner is.
TEST_F(PlayContentTest, AnItemTheDatabaseCannotReadIsReportedAndSteppedPast)
{
    const auto form = open({"T1", "T2", "T3"});
    form->rbEntire->click();
    const QString database = dmMain->conMain->Database();
    dmMain->conMain->setDatabase(home.file(QStringLiteral("gone.db")));

    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->IDIndex, 1);
    EXPECT_EQ(form->item, nullptr);
    EXPECT_EQ(stage(*form), QStringList({""}));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Database does not exist"));

    // In test mode too: the question step and the answer step of an unreadable item.
    form->rbPart->click();
    EXPECT_EQ(stage(*form), QStringList({""}));
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->pIndex, 1);
    EXPECT_EQ(stage(*form), QStringList({""}));
    EXPECT_TRUE(form->richEdtStage->isReadOnly());

    dmMain->conMain->setDatabase(database);
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->IDIndex, 1);
    EXPECT_EQ(stage(*form), title2 + end);
    EXPECT_EQ(prompts.shown.size(), 2);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PlayContentTest, CaptionsFacesAndLayout)
{
    const auto form = open({"T1", "T2", "T3"});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("播放题目（按空格键将顺序播放下一条）"));
    EXPECT_EQ(form->btnPrior->text(), QStringLiteral("前一条（Backspace）"));
    EXPECT_EQ(form->btnNext->text(), QStringLiteral("后一条（Space）"));
    EXPECT_EQ(form->btnReplay->text(), QStringLiteral("重播（Ctrl+R）"));
    EXPECT_EQ(form->actReplay->text(), QStringLiteral("重播（Ctrl+R）"));
    EXPECT_EQ(form->actReplay->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_EQ(form->rbEntire->text(), QStringLiteral("整题浏览模式"));
    EXPECT_EQ(form->rbPart->text(), QStringLiteral("测试模式"));
    const TfrmPlayContent fresh;
    EXPECT_TRUE(fresh.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(fresh.tag, 1);

    // The window's face is the Song face, in a font that has the captions' characters.
    EXPECT_EQ(form->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(form->font().pixelSize(), 13);
    const QFontInfo shown(form->btnPrior->font());
    EXPECT_TRUE(shown.family().contains(QStringLiteral("CJK"))) << shown.family().toStdString();
    const QFontMetrics metrics(form->btnPrior->font());
    for (const QChar c : QStringLiteral("播放题目前一条后重整浏览模式测试"))
        EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString();

    // Controls in one centred row, left to right; the stage 898 wide, centred, below them to the bottom.
    QApplication::processEvents();
    const QList<QWidget *> row = {form->btnPrior, form->btnNext, form->btnReplay, form->rbEntire, form->rbPart};
    for (int i = 1; i < row.size(); ++i)
        EXPECT_LT(row[i - 1]->geometry().right(), row[i]->geometry().left());
    const int rowLeft = row.first()->geometry().left(), rowRight = form->width() - 1 - row.last()->geometry().right();
    EXPECT_LE(std::abs(rowLeft - rowRight), 20);
    const QRect stageBox = form->richEdtStage->geometry();
    EXPECT_EQ(stageBox.width(), 898);
    EXPECT_LE(std::abs(stageBox.left() - (form->width() - 1 - stageBox.right())), 1);
    EXPECT_GT(stageBox.top(), form->btnNext->geometry().bottom());
    EXPECT_EQ(stageBox.bottom(), form->height() - 1);
    EXPECT_EQ(form->richEdtStage->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(TTiMu::PictureWidthLimit(form->richEdtStage->width()), 738);

    // A screen narrower than the stage: the stage takes the window's width, and pictures shown from then on
    // are limited to that width less 160, so nothing is cut off on the right.
    form->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(form->width(), 700);
    EXPECT_EQ(form->richEdtStage->geometry(), QRect(0, stageBox.top(), 700, 500 - stageBox.top()));
    form->rbEntire->click();
    EXPECT_EQ(stage(*form), title1 + QStringList({"内容：床前明月光", "关键字：诗", "<P1 540x135>", ""}));
}

// Opened maximised on a screen narrower than the stage (the test platform's): already in the first frame the
// stage fills the window from its left edge, not shifted so that its right part is off the window.
TEST_F(PlayContentTest, MaximisedOnANarrowScreenTheStageFitsFromTheFirstFrame)
{
    TfrmPlayContent form;
    form.iids = QStringList({"T1"});
    form.LoadItem();
    form.play();
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.isMaximized());
    ASSERT_LT(form.width(), TfrmPlayContent::StageWidth);
    const QRect stageBox = form.richEdtStage->geometry();
    EXPECT_EQ(stageBox.left(), 0);
    EXPECT_EQ(stageBox.width(), form.width());

    // And back on a wide window the stage has its own width again, centred.
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 900);
    QApplication::processEvents();
    EXPECT_EQ(form.richEdtStage->width(), TfrmPlayContent::StageWidth);
    EXPECT_EQ(form.richEdtStage->x(), (1280 - TfrmPlayContent::StageWidth) / 2);
}

// What the learner sees: the question in Chinese above a picture scaled to the stage. The picture is kept
// for a look at it in the test's output folder.
TEST_F(PlayContentTest, RenderedWindowShowsTheItemWithItsPictureScaledToTheStage)
{
    const auto form = open({"T1", "T2", "T3"});
    QTest::keyClick(form.get(), Qt::Key_Space);
    QApplication::processEvents();
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString keep = qEnvironmentVariable("ZORVENT_PLAYER_SHOT");
    if (!keep.isEmpty())
        shot.save(keep);

    QRect blue, red;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor color = shot.pixelColor(x, y);
            if (color == QColor(Qt::blue))
                blue |= QRect(x, y, 1, 1);
            else if (color.red() > 200 && color.green() < 60 && color.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    const QRect stageBox = form->richEdtStage->geometry();
    EXPECT_EQ(blue.size(), QSize(738, 184));
    EXPECT_TRUE(stageBox.contains(blue));
    ASSERT_FALSE(red.isEmpty()) << "the labels are drawn in red";
    EXPECT_LT(red.bottom(), blue.top());
    EXPECT_TRUE(stageBox.contains(red));
}

} // namespace
