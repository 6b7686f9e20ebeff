#include "ItemDatabaseFixture.h"

#include "store/DbKey.h"
#include "store/SqlFormat.h"
#include "store/TUniConnection.h"
#include "store/TUniQuery.h"
#include "store/udmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

void createDatabase(const QString &fileName, const QString &schemaFileName)
{
    QFile schemaFile(schemaFileName);
    ASSERT_TRUE(schemaFile.open(QIODevice::ReadOnly)) << "schema file missing";
    const QByteArray schema = schemaFile.readAll();

    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close_v2);
    ASSERT_EQ(opened, SQLITE_OK);
    ASSERT_EQ(sqlite3_key(raw, DatabaseKey, DatabaseKeyLength), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(raw, schema.constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error);
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

} // namespace

void ItemDatabaseTest::SetUp()
{
    m_savedOptions = *IniOptions;
    // This support library is built without the source folder's name; the schema lies two folders up.
    const QString schemaFileName =
        QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../store/schema.sql"));
    createDatabase(home.file(QStringLiteral("Quelmar_Zorvent.db")), schemaFileName);
    if (HasFatalFailure())
        return;
    dataModule = std::make_unique<TdmMain>();
    ASSERT_TRUE(dmMain->conMain->Connected()) << "the test database did not open";
    prompts.shown.clear();
}

void ItemDatabaseTest::TearDown()
{
    dataModule.reset();
    *IniOptions = m_savedOptions;
}

QVariant ItemDatabaseTest::scalar(const QString &sql)
{
    const auto query = OpenSQL(sql);
    return query->Fields(0).Value();
}

void ItemDatabaseTest::addCategory(const QString &id, const QString &name)
{
    RunSQL(FormatSQL(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values(%s,%s)"), {id, name}));
}

void ItemDatabaseTest::addNode(const QString &id, const QString &category, const QString &name)
{
    RunSQL(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,%s,%s,%s)"),
                     {id, "-1", name, category}));
}

void ItemDatabaseTest::addItem(const QString &id, const QString &node, const QString &topic)
{
    RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                    "values(%s,%s,%s,%D,%s,%s,%s)"),
                     {id, node, "2013-03-07", 1, topic, "", ""}));
}

void ItemDatabaseTest::addPicture(const QString &id, const QString &item, int pos, const QByteArray &bytes)
{
    const auto query = OpenSQL(FormatSQL(QStringLiteral("Select * from TuPian where TiMuID = %s"), {item}));
    query->Append();
    query->FieldByName(QStringLiteral("TuPianID")).setAsString(id);
    query->FieldByName(QStringLiteral("TiMuID")).setAsString(item);
    query->FieldByName(QStringLiteral("Pos")).setAsInteger(pos);
    query->FieldByName(QStringLiteral("Pic")).setAsBytes(bytes);
    query->Post();
}
