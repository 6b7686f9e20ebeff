#include "TestDatabase.h"

#include "components/db/SqliteHandle.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

void CreateTestDatabase(const QString &fileName, const QByteArray &key, int pageSize)
{
    QFile schemaFile(QStringLiteral(ZORVENT_SOURCE_DIR "/store/schema.sql"));
    ASSERT_TRUE(schemaFile.open(QIODevice::ReadOnly)) << "schema file missing";
    const QByteArray schema = schemaFile.readAll();

    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    const SqliteHandle db(raw);
    if (!key.isEmpty()) {
        ASSERT_EQ(sqlite3_key(raw, key.constData(), int(key.size())), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               QByteArray("PRAGMA cipher_compatibility = " + QByteArray::number(DatabaseCipherCompatibility))
                                   .constData(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        if (pageSize > 0) {
            ASSERT_EQ(sqlite3_exec(raw, QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(pageSize)).constData(),
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(raw, schema.constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error);
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

void CreateTestDatabase(const QString &fileName)
{
    CreateTestDatabase(fileName, QByteArray(DatabaseKey, DatabaseKeyLength), DatabasePageSize);
}
