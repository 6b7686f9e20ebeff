/*
 * Tests two things about the application's top level. First, an exception thrown while an event is
 * delivered becomes an error prompt, and event processing carries on. Second, RunProgramBlock runs
 * the whole start-up and shut-down and then leaves a settings file with the expected entries.
 * ScriptedPrompts records prompts instead of showing them. A repeating timer stands in for the
 * user by closing the splash and then the main window.
 */
#include "app/ProgramBlock.h"
#include "app/ZorventApplication.h"
#include "app/uSplash.h"
#include "app/uZorventMain.h"
#include "platform/ShortDateFormat.h"
#include "store/uIniOptions.h"
#include "store/uWinPublic.h"
#include "support/ScriptedPrompts.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ThrowingObject : public QObject
{
public:
    // Throws only for QEvent::User, so the exception leaves from inside Qt's event delivery; every
    // other event goes on to QObject as usual.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("数据库已损坏");
        return QObject::event(event);
    }
};

} // namespace

TEST(UncaughtErrors, AreShownAsErrorsAndTheLoopGoesOn)
{
    ScriptedPrompts prompts;
    ThrowingObject object;
    // Both events are posted before processing starts. The second reaches the object only if the
    // first throw did not stop processing, so two recorded prompts show that the loop goes on.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("数据库已损坏"));
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);

    // RunGuarded returns false when the callable throws and true when it returns. Only the
    // throwing call adds a prompt, which gives the total of 3 checked below.
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(prompts.shown.size(), 3);
}

// The whole start-up and shut-down in this process: splash, data module, main window, message loop, and the
// settings file written after the main window has closed.
TEST(ProgramBlock, StartsClosesAndWritesTheSettings)
{
    TempHome home;
    // Copies the picture and the skin resource from the program directory, so the temporary home
    // holds the same Custom files.
    QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/face.png"), home.file(QStringLiteral("Custom/face.png")));
    QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/Office2010Black.skinres"),
                home.file(QStringLiteral("Custom/Office2010Black.skinres")));
    QTemporaryDir config;
    // The old value is saved and the variable is pointed at a temporary directory, so
    // ShortDateFormat::write writes there; the old value is put back once the run is over.
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ASSERT_TRUE(ShortDateFormat::write(QStringLiteral("yyyy-MM-dd")));

    ScriptedPrompts prompts;
    bool splashSeen = false;
    bool mainWindowSeen = false;
    // Click the splash away, then close the main window once it shows.
    QTimer driver;
    // Runs every 20 ms. It closes whichever of the splash or the main window is visible at that
    // moment, so the splash goes first and the main window is closed once it appears.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *splash = qobject_cast<TfrmSplash *>(widget); splash && splash->isVisible()) {
                splashSeen = true;
                splash->close();
            } else if (auto *main = qobject_cast<TfrmZorventMain *>(widget); main && main->isVisible()) {
                mainWindowSeen = true;
                EXPECT_EQ(main->windowTitle(), QStringLiteral("Quelmar－Zorvent"));
                main->close();
            }
        }
    });
    driver.start(20);

    auto &app = static_cast<ZorventApplication &>(*QCoreApplication::instance());
    EXPECT_EQ(RunProgramBlock(app), 0);
    driver.stop();
    // Keeps windows closed after this test from quitting the shared application.
    app.setQuitOnLastWindowClosed(false);
    qputenv("XDG_CONFIG_HOME", previousConfig);

    EXPECT_TRUE(splashSeen);
    EXPECT_TRUE(mainWindowSeen);
    QFile ini(home.file(QStringLiteral("Zorvent_Config.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("ApplicationName=Quelmar－Zorvent")));
    EXPECT_TRUE(written.contains(QStringLiteral("Capture_Replace_CurImg=F5")));
}
