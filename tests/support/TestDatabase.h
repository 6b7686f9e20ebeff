#pragma once

#include "store/DatabaseCipher.h"

#include <QByteArray>
#include <QString>

// A new database file with the program's tables, made the way the build tool makes the shipped one. An empty key makes a plain, unencrypted file; a page size of 0 keeps the library's default.
// Failures are reported as test failures.
void CreateTestDatabase(const QString &fileName, const QByteArray &key, int pageSize = DatabasePageSize);
// The same with the program's key.
void CreateTestDatabase(const QString &fileName);
