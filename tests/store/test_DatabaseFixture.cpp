#include "test_DatabaseFixture.h"

#include "store/DbKey.h"
#include "store/SqlFormat.h"
#include "store/TUniQuery.h"

#include <QFile>

#include <sqlite3.h>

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
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close_v2);
    if (!key.isEmpty()) {
        ASSERT_EQ(sqlite3_key(raw, key.constData(), int(key.size())), SQLITE_OK);
        if (pageSize > 0)
            ASSERT_EQ(sqlite3_exec(raw, QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(pageSize)).constData(),
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(raw, schema.constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error);
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

void CreateTestDatabase(const QString &fileName)
{
    CreateTestDatabase(fileName, QByteArray(DatabaseKey, DatabaseKeyLength), 4096);
}

QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void DatabaseTest::SetUp()
{
    dbFile = home.file(QStringLiteral("Quelmar_Zorvent.db"));
    CreateTestDatabase(dbFile);
    connection.setDatabase(dbFile);
    connection.setSpecificOption(TUniConnection::EncryptionKeyOption, QString::fromLatin1(DatabaseKey));
}

QVariant DatabaseTest::scalar(const QString &sql)
{
    TUniQuery query;
    query.setConnection(&connection);
    query.setSQL(sql);
    query.Open();
    return query.Fields(0).Value();
}

void DatabaseTest::addCategory(const QString &id, const QString &name)
{
    connection.ExecSQL(FormatSQL(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values(%s,%s)"), {id, name}));
}

void DatabaseTest::addNode(const QString &id, const QString &parent, const QString &category, const QString &name)
{
    connection.ExecSQL(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,%s,%s,%s)"),
                                 {id, parent, name, category}));
}

void DatabaseTest::addItem(const QString &id, const QString &node, const QString &topic)
{
    connection.ExecSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,"
                                                "NeiRong) values(%s,%s,%s,%D,%s,%s,%s)"),
                                 {id, node, "2013-03-07", 1, topic, "", ""}));
}

void DatabaseTest::addPicture(const QString &id, const QString &item, int pos, const QByteArray &bytes)
{
    TUniQuery query;
    query.setConnection(&connection);
    query.setSQL(FormatSQL(QStringLiteral("Select * from TuPian where TiMuID = %s"), {item}));
    query.Open();
    query.Append();
    query.FieldByName(QStringLiteral("TuPianID")).setAsString(id);
    query.FieldByName(QStringLiteral("TiMuID")).setAsString(item);
    query.FieldByName(QStringLiteral("Pos")).setAsInteger(pos);
    query.FieldByName(QStringLiteral("Pic")).setAsBytes(bytes);
    query.Post();
}
