#include "app/StartupCheck.h"
#include "app/uSplash.h"
#include "support/ScriptedPrompts.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(StartupCheck, OnlyTheExactFormatStartsAndARestartNeverRestartsAgain)
{
    const struct {
        const char *format;
        bool restarted;
        StartupAction expected;
    } cases[] = {
        {"yyyy-MM-dd", false, StartupAction::Start},
        {"yyyy/M/d", false, StartupAction::SetFormatAndRestart},
        {"MM/dd/yy", false, StartupAction::SetFormatAndRestart},
        {"YYYY-MM-DD", false, StartupAction::SetFormatAndRestart}, // case-sensitive
        {"yyyy-MM-dd ", false, StartupAction::SetFormatAndRestart}, // a cut longer format differs too
        {"", false, StartupAction::SetFormatAndRestart},
        // The restarted program starts even when setting the format did not take.
        {"MM/dd/yy", true, StartupAction::Start},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecideStartup(QString::fromUtf8(c.format), c.restarted), c.expected) << c.format;
}

TEST(Splash, ShowsTheFacePictureAndClosesOnAClick)
{
    TempHome home;
    QImage face(614, 437, QImage::Format_RGB32);
    face.fill(Qt::darkBlue);
    ASSERT_TRUE(face.save(home.file(QStringLiteral("Custom/face.png"))));

    ScriptedPrompts prompts;
    TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(614, 437));
    EXPECT_EQ(splash.tmr1->interval(), 3000);
    EXPECT_TRUE(splash.tmr1->isActive());
    ASSERT_FALSE(splash.img1->pixmap().isNull());
    EXPECT_EQ(splash.img1->pixmap().size(), QSize(614, 437));

    QTimer::singleShot(50, &splash, [&splash] { QTest::mouseClick(splash.img1, Qt::LeftButton); });
    QElapsedTimer clock;
    clock.start();
    splash.exec();
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

namespace {

// Answers the error box only after the user has read it for longer than the splash's three seconds, with the
// event loop running meanwhile as it does under a real modal box.
class SlowReader : public ScriptedPrompts
{
public:
    int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons) override
    {
        QEventLoop reading;
        QTimer::singleShot(3200, &reading, &QEventLoop::quit);
        reading.exec();
        return ScriptedPrompts::messageBox(title, text, icon, buttons);
    }
};

} // namespace

TEST(Splash, MissingPictureIsReportedAndTheEmptySplashStillClosesByItself)
{
    TempHome home; // no face.png in it
    SlowReader prompts;
    TfrmSplash splash;
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown.first().title, QStringLiteral("错误"));
    EXPECT_TRUE(prompts.shown.first().text.contains(QStringLiteral("face.png")));
    EXPECT_TRUE(splash.tmr1->isActive());

    bool closedByTimer = true;
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, &splash, [&] {
        closedByTimer = false;
        splash.close();
    });
    failsafe.start(6000);
    splash.exec();
    EXPECT_TRUE(closedByTimer);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.tmr1->isActive());
}
