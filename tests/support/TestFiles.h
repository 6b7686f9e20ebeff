#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A file's whole contents; empty when it cannot be read.
QByteArray FileBytes(const QString &fileName);
// Replaces a file's contents; a failure is a test failure.
void WriteFileBytes(const QString &fileName, const QByteArray &bytes);
// Every file below `folder`, hidden ones included, as sorted paths.
QStringList FilesUnder(const QString &folder);
