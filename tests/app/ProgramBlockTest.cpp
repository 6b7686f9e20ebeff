#include "app/ProgramBlock.h"
#include "app/ZorventApplication.h"
#include "app/uSplash.h"
#include "app/uZorventMain.h"
#include "platform/ShortDateFormat.h"
#include "store/uIniOptions.h"
#include "store/uPublic_Progress.h"
#include "store/uWinPublic.h"
#include "support/ScriptedPrompts.h"
#include "support/TempHome.h"
#include "support/TestDatabase.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ThrowingObject : public QObject
{
public:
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
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("数据库已损坏"));
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);

    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(prompts.shown.size(), 3);
}

// The whole start-up and shut-down in this process: splash, data module, main window, message loop, and the
// settings file written after the main window has closed.
TEST(ProgramBlock, StartsClosesAndWritesTheSettings)
{
    TempHome home;
    QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/face.png"), home.file(QStringLiteral("Custom/face.png")));
    QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/Office2010Black.skinres"),
                home.file(QStringLiteral("Custom/Office2010Black.skinres")));
    QTemporaryDir config;
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ASSERT_TRUE(ShortDateFormat::write(QStringLiteral("yyyy-MM-dd")));

    ScriptedPrompts prompts;
    bool splashSeen = false;
    bool mainWindowSeen = false;
    // Click the splash away, then close the main window once it shows.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *splash = qobject_cast<TfrmSplash *>(widget); splash && splash->isVisible()) {
                splashSeen = true;
                // From the splash's own loop: closed while it was still being shown, on a busy machine, it
                // hid with its loop not yet running, and the loop then ran for ever.
                QMetaObject::invokeMethod(splash, &QWidget::close, Qt::QueuedConnection);
            } else if (auto *main = qobject_cast<TfrmZorventMain *>(widget); main && main->isVisible()) {
                mainWindowSeen = true;
                EXPECT_EQ(main->windowTitle(), QStringLiteral("Quelmar－Zorvent"));
                EXPECT_FALSE(main->windowIcon().isNull());
                // The progress window centres on the main window, whichever window is active.
                QWidget other;
                other.setGeometry(10, 10, 200, 100);
                other.show();
                other.activateWindow();
                QApplication::processEvents();
                ASSERT_NE(frmPublic_Progress, nullptr);
                frmPublic_Progress->init(QStringLiteral("开始保存..."), 1);
                frmPublic_Progress->show();
                EXPECT_LE((frmPublic_Progress->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 2);
                frmPublic_Progress->hide();
                main->close();
            }
        }
    });
    driver.start(20);

    auto &app = static_cast<ZorventApplication &>(*QCoreApplication::instance());
    EXPECT_EQ(RunProgramBlock(app), 0);
    driver.stop();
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

namespace {

// The real program, copied under another name into a folder of its own, beside a stand-in "prjZorvent"
// that only notes that it was started (and whether as the restart).
class RestartFolder
{
public:
    RestartFolder()
    {
        QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/prjZorvent"), program());
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner);
        QFile stand(m_dir.filePath(QStringLiteral("prjZorvent")));
        stand.open(QIODevice::WriteOnly);
        stand.write("#!/bin/sh\necho \"restart=$ZORVENT_DATE_FORMAT_RESTART\" > \"$(dirname \"$0\")/started\"\n");
        stand.close();
        stand.setPermissions(stand.permissions() | QFileDevice::ExeOwner);
    }

    QString program() const { return m_dir.filePath(QStringLiteral("zorvent-renamed")); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Starts the program with its own configuration folder; `extra` goes into its environment.
    void start(QProcess &process, const QString &configHome, const QStringList &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("ZORVENT_HOME"), m_dir.path());
        env.remove(QStringLiteral("ZORVENT_DATE_FORMAT_RESTART"));
        for (const QString &entry : extra)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        process.start(program(), {});
    }

private:
    QTemporaryDir m_dir;
};

bool waitForFile(const QString &fileName, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(fileName) && clock.elapsed() < milliseconds)
        QThread::msleep(20);
    return QFile::exists(fileName);
}

} // namespace

TEST(DateFormatRestart, WrongFormatIsSetAndTheProgramOfTheFixedNameStartsWithoutAWindow)
{
    RestartFolder folder;
    QTemporaryDir config;
    QProcess process;
    folder.start(process, config.path());
    ASSERT_TRUE(process.waitForFinished(10000)) << "the program did not end after setting the format";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    QFile format(config.filePath(QStringLiteral("zorvent/short-date-format")));
    ASSERT_TRUE(format.open(QIODevice::ReadOnly));
    EXPECT_EQ(format.readAll().trimmed(), QByteArray("yyyy-MM-dd"));
    // "prjZorvent" of its own folder, not the running name, and marked as the restart.
    ASSERT_TRUE(waitForFile(folder.file(QStringLiteral("started")), 5000));
    QFile started(folder.file(QStringLiteral("started")));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), QByteArray("restart=1"));
    // Nothing of the program proper ran: no settings file was written.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Zorvent_Config.ini"))));
}

TEST(DateFormatRestart, RestartedProgramStartsEvenWhenTheFormatDidNotTake)
{
    RestartFolder folder;
    // The format cannot be stored: its folder is a file.
    QTemporaryDir scratch;
    const QString blocked = scratch.filePath(QStringLiteral("not-a-folder"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QProcess process;
    folder.start(process, blocked, {QStringLiteral("ZORVENT_DATE_FORMAT_RESTART=1")});
    // Still running (splash, then the main window) instead of ending for yet another restart.
    EXPECT_FALSE(process.waitForFinished(2000));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("started"))));
    process.kill();
    process.waitForFinished();
}

namespace {

// Whether process `pid` holds the lock that keeps a second run off `folder`, as the system lists its locks.
bool HoldsFolder(qint64 pid, const QString &folder)
{
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        const QList<QByteArray> fields = line.simplified().split(' ');
        const qsizetype kind = fields.indexOf("FLOCK");
        if (kind < 0 || fields.size() < kind + 5)
            continue;
        if (fields[kind + 3].toLongLong() == pid && fields[kind + 4].split(':').last().toULongLong() == info.st_ino)
            return true;
    }
    return false;
}

template<typename Condition>
bool WaitFor(Condition condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < milliseconds)
        QThread::msleep(20);
    return condition();
}

} // namespace

// Two runs on one program folder: the second says so and ends before its splash and its database; once the
// first has gone, even by a kill, the next run holds the folder. The first, holding it, clears away what a
// restore stopped by force left in it, and nothing else.
TEST(ProgramBlock, ASecondRunOnTheSameFolderSaysSoAndOpensNothing)
{
    TempHome home;
    QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/face.png"), home.file(QStringLiteral("Custom/face.png")));
    QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/Office2010Black.skinres"),
                home.file(QStringLiteral("Custom/Office2010Black.skinres")));
    CreateTestDatabase(home.file(QStringLiteral("Quelmar_Zorvent.db")));
    const QString leftover = home.file(QStringLiteral("Quelmar_Zorvent.db.restoring-Xy12Ab"));
    const QStringList lookalikes = {home.file(QStringLiteral("Quelmar_Zorvent.db.restoring-notes.txt")),
                                    home.file(QStringLiteral("Other.db.restoring-Xy12Ab"))};
    for (const QString &file : QStringList{leftover} + lookalikes)
        WriteFileBytes(file, QByteArray(4096, 'x'));
    QTemporaryDir config;
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const auto restoreConfig = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", previousConfig); });
    ASSERT_TRUE(ShortDateFormat::write(QStringLiteral("yyyy-MM-dd")));

    // The runs in processes of their own: the real program, with the folder and the format of this test.
    QProcess first, next;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (QProcess *run : {&first, &next})
        run->setProcessEnvironment(env);
    const auto endRuns = qScopeGuard([&] {
        for (QProcess *run : {&first, &next}) {
            run->kill();
            run->waitForFinished();
        }
    });
    first.start(QStringLiteral(ZORVENT_PROGRAM_DIR "/prjZorvent"), {});
    ASSERT_TRUE(WaitFor([&] { return HoldsFolder(first.processId(), home.path()); }, 30000)) << "the first run never held its folder";
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(leftover); }, 5000));
    for (const QString &file : lookalikes)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    // The second, in this process, where its message box can be read.
    {
        ScriptedPrompts prompts;
        EXPECT_EQ(RunProgramBlock(static_cast<ZorventApplication &>(*QCoreApplication::instance())), 0);
        ASSERT_EQ(prompts.shown.size(), 1);
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("提示"));
        EXPECT_EQ(prompts.shown[0].text, QStringLiteral("程序已经在运行，请使用已打开的窗口。"));
        EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Warning);
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // The first run is killed: its hold went with it.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    next.start(QStringLiteral(ZORVENT_PROGRAM_DIR "/prjZorvent"), {});
    EXPECT_TRUE(WaitFor([&] { return HoldsFolder(next.processId(), home.path()); }, 30000)) << "the lock outlived its run";
}
