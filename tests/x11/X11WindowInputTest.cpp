#include "X11TestSupport.h"

#include "capture/KioCapture.h"
#include "platform/x11/X11WindowInput.h"
#include "platform/x11/X11Windows.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <X11/keysym.h>

namespace {

// A window that notes the keys and wheel turns it gets.
class InputLog : public QWidget
{
public:
    QStringList events;

protected:
    void keyPressEvent(QKeyEvent *event) override { note(QStringLiteral("press"), event); }
    void keyReleaseEvent(QKeyEvent *event) override { note(QStringLiteral("release"), event); }
    void wheelEvent(QWheelEvent *event) override
    {
        events << QStringLiteral("wheel %1,%2").arg(event->angleDelta().x()).arg(event->angleDelta().y());
    }

private:
    void note(const QString &what, QKeyEvent *event)
    {
        if (!event->isAutoRepeat())
            events << QStringLiteral("%1 %2%3").arg(what, QKeySequence(event->key()).toString(),
                                                    event->modifiers() ? QStringLiteral(" with modifiers") : QString());
    }
};

void serveEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class X11WindowInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (InputLog *window : {&target, &other}) {
            window->resize(300, 200);
            window->show();
        }
        target.move(100, 100);
        other.move(600, 100);
        ASSERT_TRUE(WaitFor([&] { return target.windowHandle()->isExposed() && other.windowHandle()->isExposed(); }));
    }

    QPoint centreOf(const QWidget &window) const
    {
        return X11WindowClientRect(display, window.winId()).center();
    }

    X11Display display = X11Display::application();
    InputLog target;
    InputLog other;
};

} // namespace

TEST_F(X11WindowInputTest, KeysAndWheelReachTheActiveTargetAndNoKeyStaysDown)
{
    X11WindowInput input(display, target.winId(), serveEvents);
    ASSERT_TRUE(input.activate());
    EXPECT_EQ(input.tapKey(XK_Next), X11WindowInput::Result::Sent);
    EXPECT_EQ(input.tapKey(XK_Home), X11WindowInput::Result::Sent);
    for (unsigned int button : {5u, 4u, 7u, 6u})
        EXPECT_EQ(input.turnWheel(button, centreOf(target)), X11WindowInput::Result::Sent);
    const QStringList expected{"press PgDown", "release PgDown", "press Home",   "release Home",
                               "wheel 0,-120", "wheel 0,120",    "wheel -120,0", "wheel 120,0"};
    EXPECT_TRUE(WaitFor([&] { return target.events.size() >= expected.size(); }));
    EXPECT_EQ(target.events, expected);
    EXPECT_TRUE(other.events.isEmpty());
    for (unsigned long key : {XK_Next, XK_Home})
        EXPECT_FALSE(input.input().isKeyDown(key));
    EXPECT_FALSE(input.input().modifierHeld());
}

TEST_F(X11WindowInputTest, NothingGoesToATargetThatIsNotTheActiveWindow)
{
    X11WindowInput input(display, target.winId(), serveEvents);
    X11WindowInput elsewhere(display, other.winId(), serveEvents);
    ASSERT_TRUE(elsewhere.activate());
    EXPECT_FALSE(input.isActive());
    EXPECT_EQ(input.tapKey(XK_Next), X11WindowInput::Result::NotActive);
    EXPECT_EQ(input.turnWheel(5, centreOf(target)), X11WindowInput::Result::NotActive);
    serveEvents(100);
    EXPECT_TRUE(target.events.isEmpty());
    EXPECT_TRUE(other.events.isEmpty());
}

TEST_F(X11WindowInputTest, AKeyWaitsUntilTheUsersModifierKeysAreUp)
{
    X11WindowInput input(display, target.winId(), serveEvents);
    ASSERT_TRUE(input.activate());
    // The user still holds Control from a hot key, and lets go of it a little later.
    auto hand = std::make_unique<X11SyntheticInput>(X11Display::open());
    ASSERT_TRUE(hand->keyDown(XK_Control_L));
    ASSERT_TRUE(WaitFor([&] { return input.input().modifierHeld(); }));
    QTimer::singleShot(300, [&] { hand.reset(); });
    EXPECT_EQ(input.tapKey(XK_Next), X11WindowInput::Result::Sent);
    EXPECT_FALSE(hand);
    ASSERT_TRUE(WaitFor([&] { return target.events.size() >= 4; }));
    EXPECT_EQ(target.events.mid(target.events.size() - 2), (QStringList{"press PgDown", "release PgDown"}));
}

TEST_F(X11WindowInputTest, KeysHeldDownAreReleasedWhenTheInputGoes)
{
    X11WindowInput input(display, target.winId(), serveEvents);
    ASSERT_TRUE(input.activate());
    {
        X11SyntheticInput keys(X11Display::open());
        ASSERT_TRUE(keys.keyDown(XK_Home));
        ASSERT_TRUE(keys.keyDown(XK_Shift_L));
        EXPECT_TRUE(keys.isKeyDown(XK_Home));
        EXPECT_TRUE(keys.modifierHeld());
        // A key that the keyboard does not have is not pressed.
        EXPECT_FALSE(keys.keyDown(0x1234567));
    }
    EXPECT_FALSE(input.input().isKeyDown(XK_Home));
    EXPECT_FALSE(input.input().modifierHeld());
    ASSERT_TRUE(WaitFor([&] { return target.events.contains("release Home with modifiers"); }))
        << qPrintable(target.events.join(", "));
}

TEST_F(X11WindowInputTest, TheComponentsKeysAndWheelGoWhereTheUsersWould)
{
    X11WindowInput input(display, target.winId(), serveEvents);
    ASSERT_TRUE(input.activate());
    input.input().movePointerTo(centreOf(target));
    {
        TKioScreenCapture capture;
        capture.SimulateKeyDown(VK_HOME);
        capture.SimulateMouseEvent(VK_PRIOR);
        capture.SimulateMouseEvent(VK_NEXT);
        capture.SimulateMouseEvent('A');
        capture.SimulateKeyUp('A');
        ASSERT_TRUE(WaitFor([&] { return target.events.size() >= 3; }));
        EXPECT_TRUE(input.input().isKeyDown(XK_Home));
    }
    // The component let go of the key it held.
    ASSERT_TRUE(WaitFor([&] { return target.events.size() >= 4; }));
    EXPECT_EQ(target.events, (QStringList{"press Home", "wheel 0,120", "wheel 0,-120", "release Home"}));
    EXPECT_FALSE(input.input().isKeyDown(XK_Home));
}

TEST(X11SyntheticInput, VirtualKeysByTheirKeys)
{
    const struct
    {
        unsigned int virtualKey;
        unsigned long keysym;
    } cases[] = {
        {33, XK_Prior}, {34, XK_Next},   {35, XK_End},   {36, XK_Home}, {37, XK_Left}, {38, XK_Up},
        {39, XK_Right}, {40, XK_Down},   {45, XK_Insert}, {46, XK_Delete}, {65, XK_a}, {90, XK_z},
        {48, XK_0},     {57, XK_9},      {112, XK_F1},   {135, XK_F24}, {13, 0},       {136, 0},
        {97, 0},        {0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(X11KeysymOfVirtualKey(c.virtualKey), c.keysym) << c.virtualKey;
}
