/*
 * Tells whether the desktop has a default program for a MIME type by asking xdg-mime, unless
 * setAnswer has supplied a replacement. If the query takes more than five seconds, crashes or
 * exits with an error, the answer is true, so only an empty reply counts as no program.
 */
#include "platform/DesktopPrograms.h"

#include <QProcess>

namespace DesktopPrograms {

namespace {

std::function<bool(const QString &)> &answerInPlace()
{
    static std::function<bool(const QString &)> answer;
    return answer;
}

} // namespace

bool HasProgramFor(const QString &type)
{
    if (const auto &answer = answerInPlace())
        return answer(type);
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    // The desktop file of the default program, or nothing when there is none.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

void setAnswer(std::function<bool(const QString &)> answer)
{
    answerInPlace() = std::move(answer);
}

} // namespace DesktopPrograms
