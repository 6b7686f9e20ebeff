#include "NavFixture.h"

#include "DatabaseFixture.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "store/ufraNav.h"

#include <QCoreApplication>
#include <QTest>

void NavTest::SetUp()
{
    m_savedOptions = *IniOptions;
    CreateTestDatabase(home.file(QStringLiteral("Quelmar_Zorvent.db")));
    module = std::make_unique<TdmMain>();
    ASSERT_TRUE(dmMain->conMain->Connected());
    // Creating the module reports the missing skin; that is not what these tests look at.
    prompts.shown.clear();
    dmMain->qryFenLei->Open();
}

void NavTest::TearDown()
{
    module.reset();
    *IniOptions = m_savedOptions;
}

void NavTest::exec(const QString &sql)
{
    RunSQL(sql);
}

QVariant NavTest::scalar(const QString &sql)
{
    return OpenSQL(sql)->Fields(0).Value();
}

int NavTest::count(const QString &tableAndCondition)
{
    return scalar(QStringLiteral("select count(*) from ") + tableAndCondition).toInt();
}

void NavTest::addCategory(const QString &id, const QString &name)
{
    exec(FormatSQL(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values(%s,%s)"), {id, name}));
}

void NavTest::addNode(const QString &id, const QString &parent, const QString &category, const QString &name)
{
    exec(FormatSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,%s,%s,%s)"),
                   {id, parent, name.isEmpty() ? id : name, category}));
}

void NavTest::addItem(const QString &id, const QString &node)
{
    exec(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                  "values(%s,%s,%s,%D,%s,%s,%s)"),
                   {id, node, "2013-03-07", 1, id, "", ""}));
}

void NavTest::addPicture(const QString &id, const QString &item)
{
    exec(FormatSQL(QStringLiteral("insert into TuPian(TuPianID,TiMuID,Pos) values(%s,%s,%D)"), {id, item, 0}));
}

void NavTest::reopenCategories()
{
    dmMain->qryFenLei->Close();
    dmMain->qryFenLei->Open();
}

std::unique_ptr<TfraNav> NavTest::makeFrame(bool multiSel)
{
    auto frame = std::make_unique<TfraNav>();
    frame->Init(multiSel);
    frame->resize(300, 400);
    frame->show();
    return frame;
}

void NavTest::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
