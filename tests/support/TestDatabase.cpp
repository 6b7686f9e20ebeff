#include "TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

void CreateTestDatabase(const QString &fileName, const QByteArray &key, int pageSize)
{
    const SqliteCipher cipher{std::string_view(key.constData(), size_t(key.size())), DatabaseCipherCompatibility, pageSize};
    std::string error;
    const SqliteHandle db = CreateSqliteDatabase(QFile::encodeName(fileName).toStdString(), cipher,
                                                 ZORVENT_SOURCE_DIR "/store/schema.sql", error);
    ASSERT_TRUE(db) << error;
}

void CreateTestDatabase(const QString &fileName)
{
    CreateTestDatabase(fileName, QByteArray(DatabaseKey, DatabaseKeyLength), DatabasePageSize);
}
