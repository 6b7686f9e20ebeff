#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <functional>

class QFile;

// Removes the files of `folder` that a run of the program stopped by force left behind: those whose names
// match `pattern` whole and that `isOurs` takes for the program's own when it reads them (the file is open
// for reading). An empty file counts as the program's without a look: it was stopped before it wrote
// anything. A file that cannot be removed stays, for a leftover is no reason to stop the work at hand.
void RemoveLeftovers(const QString &folder, const QRegularExpression &pattern,
                     const std::function<bool(QFile &file)> &isOurs = {});

// A ZIP file as far as a writer got before it was stopped: it begins with the header of an entry, named
// `firstEntry` where one is given, and lacks the directory a finished archive ends with. A whole archive,
// such as a copy the learner made under a name like the writer's, is never one.
bool IsUnfinishedZip(QFile &file, const QByteArray &firstEntry = QByteArray());
