// Items saved while the process is killed: a helper process (tests/helpers/SaveLoop.cpp) saves items in a
// loop and is killed at a random moment, twenty times over on one database. After every kill the database
// passes its integrity check, and every item is wholly one version: the one last reported saved, or, for
// the item whose save was cut off, the version it was saving.

#include "TempHome.h"
#include "TestDatabase.h"

#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "store/udmMain.h"

#include <QMap>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int Kills = 20;
constexpr int ItemCount = 4;
constexpr int PicturesPerItem = 3;

struct StoredItem
{
    int version = 0; // 0: not stored
    QString mixed;   // what disagrees with the title's version; empty when the item is whole
};

class CheckedDatabase
{
public:
    explicit CheckedDatabase(const QString &fileName)
    {
        useItemDatabaseCipher(m_connection);
        QString error;
        m_open = OpenDatabase(&m_connection, fileName, &error);
        m_error = error;
    }
    ~CheckedDatabase() { m_connection.Close(); }

    bool open() const { return m_open; }
    QString error() const { return m_error; }

    QStringList column(const QString &sql)
    {
        TUniQuery query;
        query.setConnection(&m_connection);
        query.setSQL(sql);
        query.Open();
        QStringList values;
        for (query.First(); !query.Eof(); query.Next())
            values.append(query.Fields(0).AsString());
        return values;
    }

    StoredItem item(const QString &id)
    {
        TUniQuery row;
        row.setConnection(&m_connection);
        row.setSQL(QStringLiteral("select Topic,Keywords,NeiRong,Level_TiMu from TiMu where TiMuID='%1'").arg(id));
        row.Open();
        StoredItem item;
        if (row.Eof())
            return item;
        item.version = row.Fields(0).AsString().mid(1).toInt();
        const int v = item.version;
        if (row.Fields(1).AsString() != QStringLiteral("k%1").arg(v))
            item.mixed += QStringLiteral(" keywords");
        if (row.Fields(2).AsString() != QStringLiteral("c%1 ").arg(v).repeated(500))
            item.mixed += QStringLiteral(" content");
        if (row.Fields(3).AsInteger() != v % 5 + 1)
            item.mixed += QStringLiteral(" level");

        TUniQuery pictures;
        pictures.setConnection(&m_connection);
        pictures.setSQL(QStringLiteral("select TuPianID,Pos,Pic from TuPian where TiMuID='%1' order by Pos").arg(id));
        pictures.Open();
        int count = 0;
        for (pictures.First(); !pictures.Eof(); pictures.Next(), ++count) {
            const int p = pictures.Fields(1).AsInteger();
            if (pictures.Fields(0).AsString() != QStringLiteral("%1-p%2-%3").arg(id).arg(v).arg(p)
                || pictures.Fields(2).AsBytes() != QStringLiteral("v%1;").arg(v).toLatin1().repeated(3000 + 1000 * p))
                item.mixed += QStringLiteral(" picture %1").arg(p);
        }
        if (count != PicturesPerItem)
            item.mixed += QStringLiteral(" %1 pictures").arg(count);
        return item;
    }

private:
    TUniConnection m_connection;
    bool m_open = false;
    QString m_error;
};

} // namespace

TEST(SaveCrash, EveryKilledSaveLeavesASoundDatabaseWithEachItemWhollyOldOrNew)
{
    TempHome home;
    const QString database = home.file(QStringLiteral("Quelmar_Zorvent.db"));
    CreateTestDatabase(database);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, 40);

    QMap<QString, int> reported; // the version each item was last reported saved in, or found in by a check
    QByteArray unread;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(ZORVENT_SAVE_LOOP), {});
        ASSERT_TRUE(helper.waitForStarted(10000));
        // Killed somewhere in a save: after the first one of this run, a random while later.
        ASSERT_TRUE(helper.waitForReadyRead(60000)) << "the helper saved nothing";
        QThread::msleep(pause(random));
        helper.kill();
        ASSERT_TRUE(helper.waitForFinished(10000));
        unread += helper.readAllStandardOutput();
        while (unread.contains('\n')) {
            const qsizetype end = unread.indexOf('\n');
            const QList<QByteArray> words = unread.left(end).split(' ');
            unread.remove(0, end + 1);
            ASSERT_EQ(words.size(), 2);
            reported[QString::fromLatin1(words[0])] = words[1].toInt();
        }
        unread.clear(); // a line cut off by the kill says nothing

        CheckedDatabase db(database);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        EXPECT_EQ(db.column(QStringLiteral("pragma integrity_check")), QStringList{QStringLiteral("ok")});
        EXPECT_EQ(db.column(QStringLiteral("pragma foreign_key_check")), QStringList());
        int ahead = 0;
        for (int i = 0; i < ItemCount; ++i) {
            const QString id = QStringLiteral("item%1").arg(i);
            const StoredItem item = db.item(id);
            EXPECT_TRUE(item.mixed.isEmpty()) << id.toStdString() << " v" << item.version << " mixes versions:"
                                              << item.mixed.toStdString();
            // Only the save that was cut off may have gone through without being reported.
            const int last = reported.value(id, 0);
            EXPECT_GE(item.version, last) << id.toStdString() << " lost a reported save";
            if (item.version > last)
                ++ahead;
            // What was checked is where the next run starts from, reported or not.
            reported[id] = item.version;
        }
        EXPECT_LE(ahead, 1);
        EXPECT_EQ(db.column(QStringLiteral("select count(*) from TuPian where TiMuID not in (select TiMuID from TiMu)")),
                  QStringList{QStringLiteral("0")});
    }
}
