// Clicks, keys and close boxes that the user makes while a batch runs are dropped, through the X server as a
// user's hand makes them; painting and timers go on.

#include "HotKeyTestSupport.h"
#include "X11TestSupport.h"

#include "platform/x11/X11HotKeys.h"

#include "store/uPublic_Progress.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// A window with a button that counts its clicks and a line edit that has the keyboard.
class Target : public QWidget
{
public:
    Target()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(button);
        layout->addWidget(edit);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        setGeometry(100, 100, 240, 120);
    }

    QPoint buttonCentre() const { return button->mapToGlobal(button->rect().center()); }

    QPushButton *button = new QPushButton(QStringLiteral("保存"), this);
    QLineEdit *edit = new QLineEdit(this);
    int clicks = 0;
};

void click(XTestHand &hand, const QPoint &at)
{
    hand.moveTo(at);
    hand.button(1, true);
    hand.button(1, false);
}

// Ten steps of work; the hand types and clicks twice during them, and once more right at the end.
void runBatch(TfrmPublic_Progress &progress, XTestHand &hand, const Target &target)
{
    progress.init(QStringLiteral("开始保存..."), 10);
    progress.show();
    // Out of the way: the hand's clicks are for the other window.
    progress.move(1200, 900);
    for (int step = 0; step < 10; ++step) {
        if (step == 1)
            hand.tapKey(XK_a);
        if (step == 3 || step == 6)
            click(hand, target.buttonCentre());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        progress.StepIt();
    }
    // The last click reaches the program while the batch is about to end.
    click(hand, target.buttonCentre());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

TEST(ProgressInput, InputDuringABatchIsDroppedHoweverTheBatchEnds)
{
    const struct {
        const char *how;
        std::function<void(std::unique_ptr<TfrmPublic_Progress> &)> end;
    } endings[] = {
        {"closed", [](std::unique_ptr<TfrmPublic_Progress> &p) { p->close(); }},
        {"hidden", [](std::unique_ptr<TfrmPublic_Progress> &p) { p->hide(); }},
        {"destroyed", [](std::unique_ptr<TfrmPublic_Progress> &p) { p.reset(); }},
    };
    XTestHand hand;
    Target target;
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    target.activateWindow();

    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.how);
        target.clicks = 0;
        target.edit->clear();
        target.edit->setFocus();
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == target.edit; }));
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();

        auto progress = std::make_unique<TfrmPublic_Progress>();
        runBatch(*progress, hand, target);
        EXPECT_GT(ticks, 0) << "timers stopped during the batch";
        ending.end(progress);
        QTest::qWait(300);
        EXPECT_EQ(target.clicks, 0);
        EXPECT_EQ(target.edit->text().toStdString(), "");

        // After the batch the window takes input again.
        click(hand, target.buttonCentre());
        EXPECT_TRUE(WaitFor([&] { return target.clicks == 1; }, 2000));
    }
}

// A message box that a step opens is answered as usual, and the batch goes on dropping what is not for it.
TEST(ProgressInput, ABoxOpenedByAStepCanBeAnswered)
{
    XTestHand hand;
    Target target;
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    TfrmPublic_Progress progress;
    progress.init(QStringLiteral("开始保存..."), 2);
    progress.show();
    progress.move(1200, 900);
    progress.StepIt();

    QDialog box;
    auto *ok = new QPushButton(QStringLiteral("确定"), &box);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    box.setGeometry(400, 300, 160, 80);
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitForWindowExposed(&box))
            return;
        click(hand, target.buttonCentre());
        click(hand, ok->mapToGlobal(ok->rect().center()));
    });
    // Hiding ends the box's loop even if it cannot be closed.
    QTimer::singleShot(5000, &box, &QWidget::hide);
    EXPECT_EQ(box.exec(), QDialog::Accepted);

    progress.StepIt();
    progress.close();
    QTest::qWait(200);
    EXPECT_EQ(target.clicks, 0);
}

// The close box of another window, and the program closing one, wait until the batch has ended.
TEST(ProgressInput, WindowsCloseOnlyOnceTheBatchHasEnded)
{
    Target byUser;
    Target byProgram;
    byProgram.move(400, 100);
    for (Target *t : {&byUser, &byProgram}) {
        t->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
    }
    XTestHand hand;
    Display *dpy = hand.display().get();
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = Window(byUser.winId());
    message.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;

    TfrmPublic_Progress progress;
    progress.init(QStringLiteral("开始保存..."), 3);
    progress.show();
    progress.move(1200, 900);
    XSendEvent(dpy, message.xclient.window, False, NoEventMask, &message);
    XSync(dpy, False);
    byProgram.close();
    for (int step = 0; step < 3; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        progress.StepIt();
    }
    EXPECT_TRUE(byUser.isVisible());
    EXPECT_TRUE(byProgram.isVisible());

    progress.close();
    EXPECT_TRUE(WaitFor([&] { return !byUser.isVisible() && !byProgram.isVisible(); }, 2000));
}

// A hot key pressed while a batch runs does nothing, then or afterwards, and works again once it has ended.
TEST(ProgressInput, HotKeysPressedDuringABatchDoNothing)
{
    X11HotKeys keys;
    QSignalSpy spy(&keys, &X11HotKeys::activated);
    HotKeyProbe probe;
    ASSERT_TRUE(probe.isReady());
    ASSERT_TRUE(keys.registerKey(1, QKeyCombination(Qt::Key_F9)));
    XTestHand hand;

    TfrmPublic_Progress progress;
    progress.init(QStringLiteral("开始保存..."), 3);
    progress.show();
    progress.move(1200, 900);
    for (int step = 0; step < 3; ++step) {
        if (step == 1)
            hand.tapKey(XK_F9);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        progress.StepIt();
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_TRUE(spy.isEmpty());
    progress.close();
    QTest::qWait(200);
    EXPECT_TRUE(spy.isEmpty());

    EXPECT_EQ(probe.press(spy, XK_F9), QList<int>({1}));
}
