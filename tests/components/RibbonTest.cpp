/*
 * Tests the ribbon and its backstage view from inside a window: picking tabs by mouse and
 * `currentChanged`, wheel turns that stay inside the ribbon, how large captions break and size
 * their buttons, the quick access bar's order and position, the customize menu, the minimised
 * mode, and the backstage view opening over the content and closing on a tab, Esc or a command.
 * `RibbonWindow` builds a three-tab ribbon with one group and a backstage view parented to the
 * content area. The helpers reach a tab through the rectangle the ribbon reports for it.
 */
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "texts/LibraryTextIds.h"
#include "texts/UDevExpressToChinese.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A window with a ribbon of three tabs above a content area that the backstage view covers.
class RibbonWindow : public QWidget
{
public:
    RibbonWindow()
    {
        auto *layout = new QVBoxLayout(this);
        // With zero margins and stretch 1 on the content, the content area takes all the height
        // the ribbon leaves.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ribbon);
        layout->addWidget(content, 1);
        // Because the backstage view is a child of `content`, the tests compare its geometry with
        // `content->rect()`.
        backstage = new BackstageView(content);
        ribbon->setBackstageView(backstage);
        ribbon->setApplicationButtonText(QStringLiteral("数据备份、还原、帮助"));
        for (const char *caption : {"显示与输出背诵内容", "录入背诵内容", "学习资源"})
            ribbon->addTab(QString::fromUtf8(caption));
        RibbonGroup *group = ribbon->tab(0)->addGroup(QStringLiteral("背诵与输出"));
        save.setText(QStringLiteral("保存 全部内容"));
        // The caption holds a blank, so the large button breaks it into two lines.
        large = group->addLargeAction(&save);
        small.setText(QStringLiteral("全选"));
        smallButton = group->addSmallAction(&small);
        command.setText(QStringLiteral("数据备份"));
        backstage->addButton(&command);
        backstage->addTab(QStringLiteral("新手使用指南"), new QLabel(QStringLiteral("帮助")));
        resize(900, 500);
    }

    // In-class initializers run before the constructor body, so both widgets exist when the layout
    // adopts them and becomes their parent.
    Ribbon *ribbon = new Ribbon;
    QWidget *content = new QWidget;
    BackstageView *backstage;
    QAction save;
    QAction small;
    QAction command;
    RibbonButton *large;
    RibbonButton *smallButton;
};

QWidget *tabRowAt(Ribbon *ribbon, int index)
{
    // Gives the child that draws the tab captions, not the ribbon itself, so clicks reach the
    // widget that handles them.
    return ribbon->childAt(ribbon->tabRect(index).center());
}

// Delivers a turn of the wheel as Qt delivers one from the mouse: to the widget under the pointer, then up
// through its parents until one accepts it. Gives the widget that accepted it, or nullptr.
QWidget *turnWheel(QWidget *top, const QPoint &at, int delta)
{
    for (QWidget *target = top->childAt(at); target; target = target->parentWidget()) {
        const QPointF local = target->mapFrom(top, at);
        // A delta of 120 on the vertical axis is one notch of a standard wheel; 360 is three.
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        // A `QWheelEvent` starts accepted and `QWidget`'s default handler ignores it, so
        // acceptance means this target handled the turn.
        if (wheel.isAccepted())
            return target;
        // Stops at `top` so the walk never climbs past the window.
        if (target == top)
            break;
    }
    return nullptr;
}

void clickTab(Ribbon *ribbon, int index)
{
    QWidget *row = tabRowAt(ribbon, index);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->mapFrom(ribbon, ribbon->tabRect(index).center()));
}

} // namespace

TEST(Ribbon, PickingATabMakesItCurrentAndTellsTheHost)
{
    RibbonWindow window;
    window.show();
    QSignalSpy changed(window.ribbon, &Ribbon::currentChanged);
    // The sequence revisits tab 2 after a different tab; `takeLast` drains each emission, so the
    // later `isEmpty` detects only a new one.
    for (int index : {1, 2, 0, 2}) {
        clickTab(window.ribbon, index);
        EXPECT_EQ(window.ribbon->currentIndex(), index);
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(changed.takeLast().at(0).toInt(), index);
    }
    // Picking the current tab again changes nothing.
    clickTab(window.ribbon, 2);
    EXPECT_TRUE(changed.isEmpty());
}

TEST(Ribbon, TheWheelOverTheRibbonNeitherChangesTheTabNorReachesTheWindow)
{
    RibbonWindow window;
    window.show();
    // The spy starts after this change, so only changes caused by the wheel are counted.
    window.ribbon->setCurrentIndex(1);
    QSignalSpy changed(window.ribbon, &Ribbon::currentChanged);
    // Over the tab captions and over the groups, both directions.
    const QPoint places[] = {window.ribbon->mapTo(&window, window.ribbon->tabRect(1).center()), window.large->mapTo(&window, QPoint(4, 4)),
                             window.ribbon->applicationButton()->mapTo(&window, QPoint(6, 6))};
    for (const QPoint &at : places) {
        for (int delta : {120, -120, 360}) {
            QWidget *taker = turnWheel(&window, at, delta);
            ASSERT_NE(taker, nullptr);
            // The turn is taken inside the ribbon, so neither the window nor the content ever sees
            // it.
            EXPECT_TRUE(taker == window.ribbon || window.ribbon->isAncestorOf(taker));
        }
    }
    EXPECT_EQ(window.ribbon->currentIndex(), 1);
    EXPECT_TRUE(changed.isEmpty());
}

TEST(Ribbon, LargeCaptionsBreakAtTheFirstBlankAndFitTheirButtons)
{
    QAction action;
    struct Case {
        const char *caption;
        QStringList lines;
    } cases[] = {
        {"保存 全部内容", {QStringLiteral("保存"), QStringLiteral("全部内容")}},
        {"输出内容 到Word", {QStringLiteral("输出内容"), QStringLiteral("到Word")}},
        {"截取内容", {QStringLiteral("截取内容")}},
        {"保存更改 (Ctrl+S)", {QStringLiteral("保存更改"), QStringLiteral("(Ctrl+S)")}},
        {"&Open", {QStringLiteral("Open")}},
    };
    for (const Case &c : cases) {
        action.setText(QString::fromUtf8(c.caption));
        RibbonButton button(&action, RibbonButton::Kind::Large);
        // The "&" of "&Open" is a mnemonic and is not part of the shown line.
        EXPECT_EQ(button.captionLines(), c.lines) << c.caption;
        const QFontMetrics fm(button.font());
        for (const QString &line : c.lines)
            EXPECT_GT(button.sizeHint().width(), fm.horizontalAdvance(line)) << c.caption;
        // Room for two text lines even when the caption has one.
        EXPECT_GE(button.sizeHint().height(), RibbonButton::LargeIconSize + 2 * fm.height()) << c.caption;
    }
    // A menu's arrow takes room of its own beside the last line.
    QMenu menu;
    action.setText(QStringLiteral("播放 背诵内容"));
    RibbonButton plain(&action, RibbonButton::Kind::Large);
    const int without = plain.sizeHint().width();
    action.setMenu(&menu);
    RibbonButton withMenu(&action, RibbonButton::Kind::Large);
    EXPECT_GT(withMenu.sizeHint().width(), without);
    // `InstantPopup` opens the menu on the first press rather than running the action.
    EXPECT_EQ(withMenu.popupMode(), QToolButton::InstantPopup);
}

TEST(Ribbon, QuickAccessBarKeepsTheOrderOfItsItemsAndMovesBelowAndBack)
{
    RibbonWindow window;
    QList<QAction *> actions;
    QList<QWidget *> items;
    for (const char *caption : {"蓝色", "银色", "黑色", "棕色", "优化数据库"}) {
        actions.append(new QAction(QString::fromUtf8(caption), &window));
        items.append(window.ribbon->addQuickAccessAction(actions.last()));
    }
    auto *field = new QLabel(QStringLiteral("自定义快捷键"));
    window.ribbon->addQuickAccessWidget(field);
    items.append(field);
    window.show();
    // Lets the layout run, so the geometry read below is final.
    QApplication::processEvents();
    for (qsizetype i = 1; i < items.size(); ++i)
        EXPECT_GT(items[i]->x(), items[i - 1]->x()) << i;

    QWidget *bar = window.ribbon->quickAccessBar();
    // The large button's top, in ribbon coordinates, marks where the group panel starts.
    const int panelTop = window.large->mapTo(window.ribbon, QPoint()).y();
    EXPECT_LT(bar->geometry().bottom(), panelTop);
    window.ribbon->setQuickAccessBelow(true);
    QApplication::processEvents();
    EXPECT_GT(bar->geometry().top(), window.large->mapTo(window.ribbon, QPoint()).y());
    window.ribbon->setQuickAccessBelow(false);
    QApplication::processEvents();
    EXPECT_LT(bar->geometry().bottom(), window.large->mapTo(window.ribbon, QPoint()).y());
}

TEST(Ribbon, CustomizeMenuSpeaksTheRegistryTextsAndActs)
{
    // The registry texts are installed before the menu is created, so the menu takes them.
    UDevExpressToChinese();
    RibbonWindow window;
    window.show();
    std::unique_ptr<QMenu> menu(window.ribbon->createCustomizeMenu(nullptr));
    EXPECT_EQ(menu->title(), QStringLiteral("自定义快捷工具栏"));
    // Emitting `aboutToShow` refreshes the entries as if the menu opened; separators are skipped
    // when counting.
    emit menu->aboutToShow();
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries.append(action);
    }
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("在菜单栏下方显示快捷工具栏(&S)"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("最小化菜单栏"));

    entries[0]->trigger();
    EXPECT_TRUE(window.ribbon->quickAccessBelow());
    // After the toggle, the first entry's text changes to offer the opposite position.
    emit menu->aboutToShow();
    EXPECT_EQ(entries[0]->text(), QStringLiteral("在菜单栏上方显示快捷工具栏(&S)"));

    entries[1]->trigger();
    EXPECT_TRUE(window.ribbon->isMinimized());
    EXPECT_FALSE(window.large->isVisible());
}

TEST(Ribbon, MinimisedRibbonShowsTheGroupsOfAPickedTabForOneCommand)
{
    RibbonWindow window;
    window.show();
    window.ribbon->setMinimized(true);
    EXPECT_FALSE(window.large->isVisible());
    // Records the collapsed height so the temporary unfolding can be compared against it.
    const int collapsedHeight = window.ribbon->sizeHint().height();

    clickTab(window.ribbon, 0);
    EXPECT_TRUE(window.large->isVisible());
    EXPECT_GT(window.ribbon->sizeHint().height(), collapsedHeight);
    QSignalSpy ran(&window.save, &QAction::triggered);
    QTest::mouseClick(window.large, Qt::LeftButton);
    EXPECT_EQ(ran.size(), 1);
    // One command folds the groups away again; the ribbon stays minimised.
    EXPECT_FALSE(window.large->isVisible());

    // A double click on a tab brings the groups back for good.
    QWidget *row = tabRowAt(window.ribbon, 0);
    QTest::mouseDClick(row, Qt::LeftButton, {}, row->mapFrom(window.ribbon, window.ribbon->tabRect(0).center()));
    EXPECT_FALSE(window.ribbon->isMinimized());
    EXPECT_TRUE(window.large->isVisible());
}

TEST(Backstage, ApplicationButtonOpensItOverTheContentAndTabsOrEscClose)
{
    RibbonWindow window;
    window.show();
    QToolButton *app = window.ribbon->applicationButton();
    EXPECT_EQ(app->text(), QStringLiteral("数据备份、还原、帮助"));
    EXPECT_FALSE(window.backstage->isVisible());

    QTest::mouseClick(app, Qt::LeftButton);
    ASSERT_TRUE(window.backstage->isVisible());
    // Both rectangles are in the content's coordinates, because the backstage view is its child.
    EXPECT_EQ(window.backstage->geometry(), window.content->rect());
    EXPECT_TRUE(app->isChecked());
    EXPECT_FALSE(window.large->isVisible());
    // It follows the size of what it covers.
    window.resize(1000, 620);
    QApplication::processEvents();
    EXPECT_EQ(window.backstage->geometry(), window.content->rect());

    // The application button is checkable, and a second click unchecks it and closes the view.
    QTest::mouseClick(app, Qt::LeftButton);
    EXPECT_FALSE(window.backstage->isVisible());
    EXPECT_FALSE(app->isChecked());
    EXPECT_TRUE(window.large->isVisible());

    QTest::mouseClick(app, Qt::LeftButton);
    // Picking a tab while the view is open closes it and still makes that tab current.
    clickTab(window.ribbon, 1);
    EXPECT_FALSE(window.backstage->isVisible());
    EXPECT_EQ(window.ribbon->currentIndex(), 1);

    QTest::mouseClick(app, Qt::LeftButton);
    QTest::keyClick(window.backstage, Qt::Key_Escape);
    EXPECT_FALSE(window.backstage->isVisible());
}

TEST(Backstage, ACommandClosesTheViewBeforeItRuns)
{
    RibbonWindow window;
    window.show();
    bool visibleWhileRunning = true;
    // The flag starts true, so a command that never runs also fails the check below.
    QObject::connect(&window.command, &QAction::triggered, [&] { visibleWhileRunning = window.backstage->isVisible(); });
    window.backstage->popup();
    // The only tab is current and its button checked as soon as the view opens.
    ASSERT_EQ(window.backstage->tabCount(), 1);
    EXPECT_EQ(window.backstage->currentTab(), 0);
    EXPECT_TRUE(window.backstage->tabButton(0)->isChecked());

    QList<QAbstractButton *> buttons = window.backstage->findChildren<QAbstractButton *>();
    QAbstractButton *backup = nullptr;
    // The command's button is found by its text; if several match, the last one found wins.
    for (QAbstractButton *b : buttons) {
        if (b->text() == QStringLiteral("数据备份"))
            backup = b;
    }
    ASSERT_NE(backup, nullptr);
    QTest::mouseClick(backup, Qt::LeftButton);
    EXPECT_FALSE(visibleWhileRunning);
    EXPECT_FALSE(window.backstage->isVisible());
}
