// The ribbon's drop-down buttons driven by a user's hand through the X server: once a command of the menu
// has run and the pointer has gone elsewhere, the button looks as it did before it was touched.

#include "X11TestSupport.h"

#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/ribbon/Ribbon.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the screen shows of a widget.
QImage onScreen(QWidget *widget)
{
    const QRect rect(widget->mapToGlobal(QPoint()), widget->size());
    return widget->screen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

} // namespace

TEST(RibbonMenuButton, IsNotLeftHighlightedAfterACommandOfItsMenuRan)
{
    const struct {
        const char *name;
        std::function<void(QWidget *window)> command;
    } cases[] = {
        // "播放 背诵内容" opens the player, "保存到 复习计划" a chooser, "打开 现有照片" a file dialog.
        {"opens a window", [](QWidget *window) {
             QDialog dialog(window);
             QTimer::singleShot(300, &dialog, &QDialog::accept);
             dialog.exec();
         }},
        {"runs at once", [](QWidget *) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *ribbon = new Ribbon;
        auto *content = new QWidget;
        layout->addWidget(ribbon);
        layout->addWidget(content, 1);
        ribbon->addTab(QStringLiteral("显示与输出背诵内容"));
        QMenu menu;
        QAction selected(QStringLiteral("所选项（勾选）"));
        menu.addAction(&selected);
        QAction play(QStringLiteral("播放 背诵内容"));
        play.setMenu(&menu);
        RibbonButton *button = ribbon->tab(0)->addGroup(QStringLiteral("背诵与输出"))->addLargeAction(&play);
        bool ran = false;
        QObject::connect(&selected, &QAction::triggered, &window, [&] {
            c.command(&window);
            ran = true;
        });
        window.setGeometry(100, 100, 700, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        XTestHand hand;
        hand.moveTo(content->mapToGlobal(QPoint(40, 40)));
        QTest::qWait(200);
        const QImage untouched = onScreen(button);

        hand.moveTo(button->mapToGlobal(button->rect().center()));
        ASSERT_TRUE(WaitFor([button] { return button->underMouse(); }));
        QTimer::singleShot(300, &window, [&] { hand.click(menu.mapToGlobal(menu.actionGeometry(&selected).center())); });
        hand.click(button->mapToGlobal(button->rect().center()));
        ASSERT_TRUE(WaitFor([&ran] { return ran; }));
        hand.moveTo(content->mapToGlobal(QPoint(40, 40)));
        hand.moveTo(content->mapToGlobal(QPoint(60, 50)));
        QTest::qWait(300);
        EXPECT_EQ(onScreen(button), untouched);
    }
}
