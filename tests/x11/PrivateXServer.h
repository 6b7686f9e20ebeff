#pragma once

#include "platform/x11/X11Display.h"

#include <QByteArray>
#include <QRect>
#include <QStringList>

#include <sys/types.h>

// An Xvfb of the test's own, for set-ups that the shared server must not see (other monitors, another
// display scale). It ends with the object.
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

    // Runs one test of this executable on the server, with `environment` added. Returns the exit code
    // (-1 when it could not run) and leaves its output in `output`.
    int runTest(const QString &filter, const QStringList &environment, QString *output) const;

private:
    pid_t m_pid = -1;
    QByteArray m_name;
    X11Display m_display;
};

// The environment variable that tells a child run which case to play.
inline constexpr const char *PrivateServerCaseVariable = "ZORVENT_PRIVATE_SERVER_CASE";
