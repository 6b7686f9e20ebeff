#pragma once

#include <QByteArray>
#include <QString>

// A file's whole contents; empty when it cannot be read.
QByteArray FileBytes(const QString &fileName);
// Replaces a file's contents; a failure is a test failure.
void WriteFileBytes(const QString &fileName, const QByteArray &bytes);
