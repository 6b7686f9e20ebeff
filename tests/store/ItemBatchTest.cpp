// Changes to many items at once: every item of the list or none, past the database's limit of 999 bound
// values, with texts that need quoting.

#include "ItemDatabaseFixture.h"

#include "components/db/EDatabaseError.h"
#include "components/db/TUniConnection.h"
#include "components/db/Transaction.h"
#include "store/ItemBatch.h"
#include "store/udmMain.h"

#include <functional>

namespace {

constexpr int ItemCount = 2500;

class ItemBatchTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        addCategory(QStringLiteral("C"), QStringLiteral("数学"));
        addNode(QStringLiteral("N1"), QStringLiteral("C"), QStringLiteral("第一章"));
        addNode(QStringLiteral("N'2"), QStringLiteral("C"), QStringLiteral("第二章"));
        Transaction fill(dmMain->conMain);
        for (int i = 0; i < ItemCount; ++i) {
            const QString key = QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'));
            addItem(key, QStringLiteral("N1"), QStringLiteral("第%1题").arg(i));
            if (i % 10 == 0)
                addPicture(QStringLiteral("P%1").arg(i), key, 0, QByteArray("png"));
            keys.append(key);
        }
        // One item that is not in the batch.
        addItem(QStringLiteral("other"), QStringLiteral("N1"), QStringLiteral("不动"));
        fill.Commit();
    }

    static int count(const QString &where)
    {
        return scalar(QStringLiteral("select count(*) from ") + where).toInt();
    }

    QStringList keys;
};

struct Change {
    const char *name;
    std::function<int(const QStringList &)> run;
    // Counts that say the change was made to every item of the batch and to nothing else.
    QString madeWhere;
    int made;
};

const QList<Change> &changes()
{
    static const QList<Change> list = {
        {"move", [](const QStringList &k) { return MoveItems(k, QStringLiteral("N'2")); },
         QStringLiteral("TiMu where MuLuID = 'N''2'"), ItemCount},
        {"keywords", [](const QStringList &k) { return SetItemKeywords(k, QStringLiteral("it's 新")); },
         QStringLiteral("TiMu where Keywords = 'it''s 新'"), ItemCount},
        {"delete", [](const QStringList &k) { return DeleteItems(k); },
         QStringLiteral("TiMu where TiMuID <> 'other'"), 0},
    };
    return list;
}

TEST_F(ItemBatchTest, EachChangeReachesEveryItemOfTheListAndNoOther)
{
    for (const Change &change : changes()) {
        SCOPED_TRACE(change.name);
        EXPECT_EQ(change.run(keys), ItemCount);
        EXPECT_EQ(count(change.madeWhere), change.made);
        EXPECT_EQ(count(QStringLiteral("TiMu where TiMuID = 'other' and MuLuID = 'N1' and Keywords = ''")), 1);
        EXPECT_FALSE(dmMain->conMain->InTransaction());
        EXPECT_EQ(change.run({}), 0);
    }
    EXPECT_EQ(count(QStringLiteral("TuPian")), 0) << "pictures go with their items";
}

// A failure on an item half-way through the list: no item of the batch is changed.
TEST_F(ItemBatchTest, AFailureHalfWayChangesNothing)
{
    dmMain->conMain->ExecSQL(QStringLiteral(
        "create temp trigger failUpdate before update on TiMu when old.TiMuID = 'K01250' "
        "begin select raise(abort, 'injected'); end"));
    dmMain->conMain->ExecSQL(QStringLiteral(
        "create temp trigger failDelete before delete on TuPian when old.TiMuID = 'K01250' "
        "begin select raise(abort, 'injected'); end"));
    for (const Change &change : changes()) {
        SCOPED_TRACE(change.name);
        EXPECT_THROW(change.run(keys), EDatabaseError);
        EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N1' and Keywords = ''")), ItemCount + 1);
        EXPECT_EQ(count(QStringLiteral("TuPian")), ItemCount / 10);
        EXPECT_FALSE(dmMain->conMain->InTransaction());
    }
    // A node that does not exist is a failure too.
    dmMain->conMain->ExecSQL(QStringLiteral("drop trigger failUpdate"));
    EXPECT_THROW(MoveItems(keys, QStringLiteral("gone")), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("TiMu where MuLuID = 'N1'")), ItemCount + 1);
}

} // namespace
