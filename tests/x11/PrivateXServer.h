#pragma once

#include "platform/x11/X11Display.h"

#include <QByteArray>
#include <QRect>
#include <QStringList>

#include <memory>

#include <sys/types.h>

// An Xvfb of the test's own, for set-ups that the shared server must not see (other monitors, another
// display scale). It ends with the object.
class QProcess;

class PrivateXServer
{
public:
    explicit PrivateXServer(const QSize &screenSize);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool isRunning() const { return m_display.isValid(); }
    QByteArray displayName() const { return m_name; }
    // A connection that stays open while the server runs.
    const X11Display &display() const { return m_display; }

    // Splits the screen into RandR monitors; the first one is the primary.
    bool setMonitors(const QList<QRect> &monitors);

    // Starts a window manager (openbox) on the server and waits until it manages the screen. It ends
    // with the server.
    bool startWindowManager();

    // Runs one test of this executable on the server, with `environment` added. Returns the exit code
    // (-1 when it could not run) and leaves its output in `output`.
    int runTest(const QString &filter, const QStringList &environment, QString *output) const;

private:
    pid_t m_pid = -1;
    std::unique_ptr<QProcess> m_windowManager;
    QByteArray m_name;
    X11Display m_display;
};

// The environment variable that tells a child run which case to play.
inline constexpr const char *PrivateServerCaseVariable = "ZORVENT_PRIVATE_SERVER_CASE";

// Two monitors side by side, the second one smaller: a screen of 3200 x 1080.
inline const QList<QRect> TwoMonitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};

// Runs the test `childTest` ("Suite.Case", a suite named *InPrivateServer) of this executable in a child
// process on an Xvfb of its own: a screen of `screenSize` split into `monitors`, the root showing
// PatternPixel, optionally a window manager, and `environment` added. Fails the calling test if the child
// fails.
void RunInPrivateServer(const char *childTest, const QSize &screenSize, const QList<QRect> &monitors,
                        const QStringList &environment = {}, bool windowManager = false);

// Whether the running test is the child that RunInPrivateServer started.
bool RunsInPrivateServer();
