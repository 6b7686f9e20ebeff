#include "DatabaseFixture.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "store/udmMain.h"

void DatabaseTest::SetUp()
{
    dbFile = home.file(QStringLiteral("Quelmar_Zorvent.db"));
    CreateTestDatabase(dbFile);
    connection.setDatabase(dbFile);
    useItemDatabaseCipher(connection);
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
