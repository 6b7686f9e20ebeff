#include "ItemDatabaseFixture.h"
#include "TestDatabase.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "store/udmMain.h"

void ItemDatabaseTest::SetUp()
{
    m_savedOptions = *IniOptions;
    CreateTestDatabase(home.file(QStringLiteral("Quelmar_Zorvent.db")));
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
