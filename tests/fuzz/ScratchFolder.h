#pragma once

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// The folder a fuzz target writes each input into. Kept in memory where the machine offers it: a write and
// an fsync on a disk that a build is loading can take longer than the second an input is allowed, and the
// time measured should be the program's own.
inline QTemporaryDir scratchFolder()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return QTemporaryDir(base + QStringLiteral("/zorvent-fuzz-XXXXXX"));
}
