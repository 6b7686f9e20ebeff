// Global hot keys on a real X server: taking keys on the root window, keys that another program holds,
// presses through Qt's own connection, and the lock modifiers.

#include "HotKeyTestSupport.h"

#include "platform/x11/X11HotKeys.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

class X11HotKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keys.isAvailable()) << "the tests run on Qt's X11 platform";
        ASSERT_TRUE(probe.isReady());
    }

    QList<int> press(unsigned long keysym, unsigned long modifierKeysym = 0)
    {
        return probe.press(spy, keysym, modifierKeysym);
    }

    X11HotKeys keys;
    QSignalSpy spy{&keys, &X11HotKeys::activated};
    HotKeyProbe probe;
    OtherXClient other;
};

} // namespace

TEST_F(X11HotKeysTest, AKeyTakenByAnotherProgramIsRefusedAndTheOthersAreTaken)
{
    ASSERT_TRUE(other.grab(XK_F9, 0));
    EXPECT_FALSE(keys.registerKey(1, QKeyCombination(Qt::Key_F9)));
    EXPECT_FALSE(keys.isRegistered(1));
    EXPECT_TRUE(keys.registerKey(2, QKeyCombination(Qt::ControlModifier, Qt::Key_F9)));
    EXPECT_TRUE(keys.isRegistered(2));
    // Only one of the four lock variants held by the other program is enough to refuse.
    ASSERT_TRUE(other.grab(XK_F10, ShiftMask | LockMask));
    EXPECT_FALSE(keys.registerKey(3, QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)));
    // The refused key left nothing behind: once the other program lets go, it can be taken.
    other.ungrab(XK_F9, 0);
    other.ungrab(XK_F10, ShiftMask | LockMask);
    EXPECT_TRUE(keys.registerKey(1, QKeyCombination(Qt::Key_F9)));
    EXPECT_TRUE(keys.registerKey(3, QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)));
    // And what this program holds, another cannot take.
    EXPECT_FALSE(other.grab(XK_F9, 0));
}

TEST_F(X11HotKeysTest, OneCombinationServesOneHotKeyTheFirstToAsk)
{
    EXPECT_TRUE(keys.registerKey(1, QKeyCombination(Qt::Key_F9)));
    EXPECT_FALSE(keys.registerKey(2, QKeyCombination(Qt::Key_F9)));
    EXPECT_EQ(press(XK_F9), QList<int>({1}));
    // A key registered again under its own id gives up its old combination.
    EXPECT_TRUE(keys.registerKey(1, QKeyCombination(Qt::Key_F10)));
    EXPECT_TRUE(other.grab(XK_F9, 0));
    EXPECT_FALSE(keys.registerKey(4, QKeyCombination(Qt::Key_F25)));
    EXPECT_FALSE(keys.registerKey(5, QKeyCombination()));
}

TEST_F(X11HotKeysTest, PressesOfTakenKeysArriveWithTheirIdAndNoOthers)
{
    ASSERT_TRUE(keys.registerKey(7, QKeyCombination(Qt::ControlModifier, Qt::Key_F11)));
    ASSERT_TRUE(keys.registerKey(8, QKeyCombination(Qt::Key_F12)));
    ASSERT_TRUE(keys.registerKey(9, QKeyCombination(Qt::AltModifier, Qt::Key_A)));
    EXPECT_EQ(press(XK_F11, XK_Control_L), QList<int>({7}));
    EXPECT_EQ(press(XK_F12), QList<int>({8}));
    EXPECT_EQ(press(XK_a, XK_Alt_L), QList<int>({9}));
    EXPECT_TRUE(press(XK_F11).isEmpty());
    EXPECT_TRUE(press(XK_F12, XK_Shift_L).isEmpty());

    keys.unregisterKey(8);
    EXPECT_FALSE(keys.isRegistered(8));
    EXPECT_TRUE(press(XK_F12).isEmpty());
    EXPECT_TRUE(other.grab(XK_F12, 0));
}

TEST_F(X11HotKeysTest, KeysStillArriveWithNumLockAndCapsLockOn)
{
    const unsigned int numLock = other.numLockMask();
    ASSERT_NE(numLock, 0u) << "the server has no NumLock";
    ASSERT_TRUE(keys.registerKey(1, QKeyCombination(Qt::ControlModifier, Qt::Key_F11)));
    const struct {
        unsigned int locked;
    } cases[] = {{numLock}, {LockMask}, {numLock | LockMask}};
    for (const auto &c : cases) {
        other.lockModifiers(c.locked, true);
        EXPECT_EQ(other.lockedModifiers() & c.locked, c.locked);
        EXPECT_EQ(press(XK_F11, XK_Control_L), QList<int>({1})) << c.locked;
        other.lockModifiers(numLock | LockMask, false);
    }
    EXPECT_EQ(other.lockedModifiers() & (numLock | LockMask), 0u);
}

TEST_F(X11HotKeysTest, SuspendedKeysAreFreeUntilResumedAndThoseTakenMeanwhileAreNamed)
{
    ASSERT_TRUE(keys.registerKey(1, QKeyCombination(Qt::Key_F9)));
    ASSERT_TRUE(keys.registerKey(2, QKeyCombination(Qt::Key_F10)));
    keys.suspend();
    EXPECT_FALSE(keys.isRegistered(1));
    EXPECT_TRUE(press(XK_F9).isEmpty());
    // Another program takes one of them meanwhile; a key registered now waits for the resume.
    ASSERT_TRUE(other.grab(XK_F10, 0));
    EXPECT_TRUE(keys.registerKey(3, QKeyCombination(Qt::Key_F12)));
    EXPECT_FALSE(keys.isRegistered(3));

    EXPECT_EQ(keys.resume(), QList<int>({2}));
    EXPECT_TRUE(keys.isRegistered(1));
    EXPECT_FALSE(keys.isRegistered(2));
    EXPECT_TRUE(keys.isRegistered(3));
    EXPECT_EQ(press(XK_F9), QList<int>({1}));
    EXPECT_EQ(press(XK_F12), QList<int>({3}));
}

TEST_F(X11HotKeysTest, EverythingTakenIsGivenBackWhenTheObjectGoes)
{
    {
        X11HotKeys shortLived;
        ASSERT_TRUE(shortLived.registerKey(1, QKeyCombination(Qt::ControlModifier, Qt::Key_F9)));
        EXPECT_FALSE(other.grab(XK_F9, ControlMask));
    }
    EXPECT_TRUE(other.grab(XK_F9, ControlMask));
    EXPECT_TRUE(other.grab(XK_F9, ControlMask | LockMask));
}
