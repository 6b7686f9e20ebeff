#include "PrivateXServer.h"

#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

extern char **environ;

PrivateXServer::PrivateXServer(const QSize &screenSize)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const QByteArray fd = QByteArray::number(fds[1]);
    const QByteArray screen = QByteArray::number(screenSize.width()) + 'x' + QByteArray::number(screenSize.height()) + "x24";
    // -noreset: the monitors set below must survive the moments when no client is connected.
    const char *argv[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(), "-nolisten", "tcp",
                          "-noreset", "+extension", "RANDR", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        m_pid = -1;
        close(fds[0]);
        return;
    }
    QByteArray number;
    pollfd readable{fds[0], POLLIN, 0};
    QElapsedTimer clock;
    clock.start();
    while (!number.endsWith('\n') && clock.elapsed() < 10000) {
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.endsWith('\n'))
        return;
    m_name = ':' + number.trimmed();
    m_display = X11Display::open(m_name.constData());
}

PrivateXServer::~PrivateXServer()
{
    if (m_windowManager) {
        m_windowManager->terminate();
        if (!m_windowManager->waitForFinished(5000))
            m_windowManager->kill();
        m_windowManager->waitForFinished();
    }
    m_display = X11Display();
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

bool PrivateXServer::setMonitors(const QList<QRect> &monitors)
{
    Display *dpy = m_display.get();
    if (!dpy)
        return false;
    const Window root = DefaultRootWindow(dpy);
    // Drop whatever monitors the server made itself, then lay out ours.
    int count = 0;
    if (XRRMonitorInfo *existing = XRRGetMonitors(dpy, root, False, &count)) {
        for (int i = 0; i < count; ++i)
            XRRDeleteMonitor(dpy, root, existing[i].name);
        XRRFreeMonitors(existing);
    }
    // The server's one output goes to the first monitor, so that it makes no monitor of its own.
    RROutput output = None;
    if (XRRScreenResources *resources = XRRGetScreenResources(dpy, root)) {
        if (resources->noutput > 0)
            output = resources->outputs[0];
        XRRFreeScreenResources(resources);
    }
    for (int i = 0; i < monitors.size(); ++i) {
        const bool withOutput = i == 0 && output != None;
        XRRMonitorInfo *info = XRRAllocateMonitor(dpy, withOutput ? 1 : 0);
        if (withOutput)
            info->outputs[0] = output;
        const QByteArray name = "TEST-" + QByteArray::number(i);
        info->name = XInternAtom(dpy, name.constData(), False);
        info->primary = i == 0;
        info->automatic = False;
        info->x = monitors[i].x();
        info->y = monitors[i].y();
        info->width = monitors[i].width();
        info->height = monitors[i].height();
        info->mwidth = monitors[i].width() / 4;
        info->mheight = monitors[i].height() / 4;
        XRRSetMonitor(dpy, root, info);
        XRRFreeMonitors(info);
    }
    XSync(dpy, False);
    int now = 0;
    XRRMonitorInfo *check = XRRGetMonitors(dpy, root, False, &now);
    if (check)
        XRRFreeMonitors(check);
    return now == monitors.size();
}

bool PrivateXServer::startWindowManager()
{
    Display *dpy = m_display.get();
    if (!dpy || m_windowManager)
        return false;
    m_windowManager = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    m_windowManager->setProcessEnvironment(env);
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager->waitForStarted(5000))
        return false;
    // A window manager that runs says so on the root window.
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && m_windowManager->state() == QProcess::Running) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, bytesAfter = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, AnyPropertyType, &type, &format, &items,
                           &bytesAfter, &data);
        if (data)
            XFree(data);
        if (items > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

int PrivateXServer::runTest(const QString &filter, const QStringList &environment, QString *output) const
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString &entry : environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        if (output)
            *output = QString::fromLocal8Bit(child.readAll()) + QStringLiteral("\n(timed out)");
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(child.readAll());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void RunInPrivateServer(const char *childTest, const QSize &screenSize, const QList<QRect> &monitors,
                        const QStringList &environment, bool windowManager)
{
    PrivateXServer server(screenSize);
    ASSERT_TRUE(server.isRunning()) << "Xvfb did not start";
    ASSERT_TRUE(server.setMonitors(monitors));
    if (windowManager) {
        ASSERT_TRUE(server.startWindowManager()) << "openbox did not start";
    }
    RootPattern pattern(server.display());
    QString output;
    const int exitCode = server.runTest(QLatin1String(childTest),
                                        QStringList(environment) << QStringLiteral("%1=%2").arg(
                                            QLatin1String(PrivateServerCaseVariable), QLatin1String(childTest)),
                                        &output);
    EXPECT_EQ(exitCode, 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(output);
}

bool RunsInPrivateServer()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test && qgetenv(PrivateServerCaseVariable) == QByteArray(test->test_suite_name()) + '.' + test->name();
}
