// Backup, restore and compaction of the item database, with damaged and crafted archives and a restore
// stopped by force.

#include "ItemDatabaseFixture.h"
#include "StoppedChild.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "ZipCraft.h"

#include "platform/ZipArchive.h"
#include "store/DataHousekeeping.h"
#include "store/DatabaseArchive.h"
#include "store/DatabaseCipher.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "store/udmMain.h"
#include "components/db/EDatabaseError.h"
#include "components/db/SqliteStatement.h"
#include "store/uWinPublic.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Kind = DatabaseArchiveError::Kind;
using Step = DatabaseArchive::RestoreStep;

const QString DbName = QStringLiteral("Quelmar_Zorvent.db");

QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(99);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A database file of the program's kind outside the program folder, holding one item titled `topic`.
QByteArray DatabaseWithItem(const QString &topic, const QByteArray &picture = QByteArray())
{
    QTemporaryDir dir;
    const QString file = dir.filePath(DbName);
    CreateTestDatabase(file);
    TUniConnection c;
    useItemDatabaseCipher(c);
    c.setDatabase(file);
    c.ExecSQL(QStringLiteral("insert into FenLei values('C1','语文')"));
    c.ExecSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('N1','-1','古诗','C1')"));
    c.ExecSQL(FormatSQL(QStringLiteral("insert into TiMu(TiMuID,MuLuID,Topic) values(%s,'N1',%s)"),
                        {QStringLiteral("T-") + topic, topic}));
    if (!picture.isEmpty()) {
        c.ExecSQL(QStringLiteral("insert into TuPian(TuPianID,TiMuID,Pos,Pic) values('P1','T-") + topic
                  + QStringLiteral("',0,x'") + QString::fromLatin1(picture.toHex()) + QStringLiteral("')"));
    }
    c.Close();
    return FileBytes(file);
}

// The topic of the one item of the database file, opened as the program opens it.
QString TopicIn(const QString &file)
{
    TUniConnection c;
    useItemDatabaseCipher(c);
    c.setDatabase(file);
    c.Open();
    TUniQuery q;
    q.setConnection(&c);
    q.setSQL(QStringLiteral("select Topic from TiMu"));
    q.Open();
    return q.RecordCount() == 1 ? q.Fields(0).AsString() : QStringLiteral("<%1 items>").arg(q.RecordCount());
}

// What the library's integrity check says of a database file opened as the program opens it: "ok" for a
// whole one.
QString IntegrityOf(const QString &file)
{
    try {
        TUniConnection c;
        useItemDatabaseCipher(c);
        c.setDatabase(file);
        SqliteStatement check(c.handle(), QStringLiteral("PRAGMA integrity_check"));
        QStringList rows;
        while (check.step())
            rows.append(check.value(0).toString());
        return rows.join(QLatin1Char('\n'));
    } catch (const EDatabaseError &e) {
        return e.message();
    }
}

// Another program's connection to the database, in a process of its own and through the library alone:
// it opens the file with the program's key, runs `before` and says so, waits for the word, then runs
// `after` (or, for "KILL", dies on the spot) and reports the library's result code of it.
class OtherProgram
{
public:
    OtherProgram(const QString &file, const char *before, const char *after)
    {
        const QByteArray name = QFile::encodeName(file);
        if (::pipe(m_ready) != 0 || ::pipe(m_go) != 0 || ::pipe(m_result) != 0)
            return;
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, DatabaseKey, DatabaseKeyLength);
        const std::string cipher = "PRAGMA cipher_compatibility = " + std::to_string(DatabaseCipherCompatibility)
            + "; PRAGMA cipher_page_size = " + std::to_string(DatabasePageSize);
        int code = sqlite3_exec(db, cipher.c_str(), nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            code = sqlite3_exec(db, before, nullptr, nullptr, nullptr);
        (void)!::write(m_ready[1], &code, sizeof code);
        char go = 0;
        (void)!::read(m_go[0], &go, 1);
        if (std::strcmp(after, "KILL") == 0)
            ::raise(SIGKILL);
        code = sqlite3_exec(db, after, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : sqlite3_extended_errcode(db);
        (void)!::write(m_result[1], &code, sizeof code);
        ::_exit(0);
    }

    // The result code of `before`, once it has run.
    int ready()
    {
        int code = -1;
        return ::read(m_ready[0], &code, sizeof code) == sizeof code ? code : -1;
    }
    // Lets it go on; the result code of `after`, -1 when it died.
    int finish()
    {
        const char go = 'g';
        (void)!::write(m_go[1], &go, 1);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        int code = -1;
        if (WIFEXITED(status) && ::read(m_result[0], &code, sizeof code) != sizeof code)
            code = -1;
        return code;
    }

    ~OtherProgram()
    {
        for (int *p : {m_ready, m_go, m_result}) {
            ::close(p[0]);
            ::close(p[1]);
        }
    }

private:
    pid_t m_pid = -1;
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
    int m_result[2] = {-1, -1};
};

class DatabaseArchiveTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        addCategory(QStringLiteral("C1"), QStringLiteral("语文"));
        addNode(QStringLiteral("N1"), QStringLiteral("C1"), QStringLiteral("古诗"));
        addItem(QStringLiteral("T1"), QStringLiteral("N1"), QStringLiteral("静夜思"));
        addPicture(QStringLiteral("P1"), QStringLiteral("T1"), 0, noise(200 * 1024));
        RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('J1','周一','2024-01-01','''T1''')"));
    }

    QString db() const { return home.file(DbName); }
    QString archiveFile(const QByteArray &bytes)
    {
        const QString file = archives.filePath(QStringLiteral("backup%1.zip").arg(++m_archives));
        WriteFileBytes(file, bytes);
        return file;
    }

    QTemporaryDir archives;

private:
    int m_archives = 0;
};

} // namespace

TEST_F(DatabaseArchiveTest, BackUpChangeRestoreBringsTheDatabaseAndTheCurrentRowsBack)
{
    // What the main window has open: a category, its catalogue, the plans and a list of items.
    dmMain->qryFenLei->Open();
    dmMain->qryJieGou->setSQL(QStringLiteral("select * from JieGou where FenLeiID = 'C1'"));
    dmMain->qryJieGou->Open();
    dmMain->qryJiHua->Open();
    dmMain->qryModule->Open();
    addItem(QStringLiteral("T0"), QStringLiteral("N1"), QStringLiteral("春晓"));
    dmMain->qryModule->Close();
    dmMain->qryModule->Open();
    ASSERT_TRUE(dmMain->qryModule->Locate(QStringLiteral("TiMuID"), QStringLiteral("T1")));
    const int row = dmMain->qryModule->RecNo();

    const QString archive = archives.filePath(QStringLiteral("备份.zip"));
    WriteFileBytes(archive, "an older archive of that name");
    ASSERT_TRUE(DataHousekeeping::BackupTo(archive));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("备份完成!"));
    // The list kept its rows and its current item; the connection never closed.
    EXPECT_TRUE(dmMain->qryModule->Active());
    EXPECT_EQ(dmMain->qryModule->RecordCount(), 2);
    EXPECT_EQ(dmMain->qryModule->RecNo(), row);
    {
        const ZipReader zip(archive);
        ASSERT_EQ(zip.count(), 1);
        EXPECT_EQ(zip.entry(0).name, DbName);
        EXPECT_FALSE(zip.entry(0).stored);
        EXPECT_EQ(zip.read(0), FileBytes(db()));
    }

    // Changes after the backup: one item more, the plan gone.
    addItem(QStringLiteral("T2"), QStringLiteral("N1"), QStringLiteral("登鹳雀楼"));
    RunSQL(QStringLiteral("delete from JiHua"));
    const QByteArray changed = FileBytes(db());
    QSignalSpy replaced(dmMain, &TdmMain::DatabaseReplaced);
    prompts.shown.clear();

    ASSERT_TRUE(DataHousekeeping::RestoreFrom(archive));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("还原完成!"));
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu where TiMuID = 'T2'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from JiHua")).toString(), QStringLiteral("周一"));

    // Every query is open again on the restored file, on the rows that were current.
    const struct {
        TUniQuery *query;
        const char *field, *key;
    } current[] = {{dmMain->qryFenLei, "FenLeiID", "C1"},
                   {dmMain->qryJieGou, "MuLuID", "N1"},
                   {dmMain->qryJiHua, "JiHuaID", "J1"},
                   {dmMain->qryModule, "TiMuID", "T1"}};
    for (const auto &c : current) {
        ASSERT_TRUE(c.query->Active()) << c.field;
        EXPECT_EQ(c.query->FieldByName(QLatin1String(c.field)).AsString(), QLatin1String(c.key));
    }
    EXPECT_EQ(dmMain->qryJieGou->SQL(), QStringLiteral("select * from JieGou where FenLeiID = 'C1'"));
    EXPECT_EQ(dmMain->qryModule->RecordCount(), 2);

    // The database as it was before the restore is kept beside it; nothing else is left behind.
    EXPECT_EQ(FileBytes(DatabaseArchive::safetyCopyName(db())), changed);
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.restoring-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DatabaseArchiveTest, DamagedForeignAndCraftedArchivesLeaveEverythingAsItWas)
{
    const QByteArray good = DatabaseWithItem(QStringLiteral("restored"));
    const QString unique = QStringLiteral("zorvent-escape-%1").arg(::getpid());
    const QString escaped = QDir(home.path()).absoluteFilePath(QStringLiteral("../") + unique);
    const QString absolute = QStringLiteral("/tmp/") + unique + QStringLiteral("-absolute");

    QTemporaryDir other;
    auto databaseFile = [&](const QByteArray &key, const QString &schema) {
        const QString file = other.filePath(QStringLiteral("x%1.db").arg(QRandomGenerator::global()->generate()));
        if (schema.isEmpty()) {
            CreateTestDatabase(file, key);
        } else {
            TUniConnection c;
            c.setSpecificOption(TUniConnection::EncryptionKeyOption, QString::fromLatin1(key));
            WriteFileBytes(file, QByteArray());
            c.setDatabase(file);
            c.ExecSQL(schema);
        }
        return FileBytes(file);
    };
    auto crafted = [&](std::function<void(QByteArray &)> change) {
        QByteArray zip = ZipCraft::archive({{DbName, good}});
        change(zip);
        return zip;
    };
    QByteArray twice = ZipCraft::archive({{DbName, good}, {QStringLiteral("Quelmar_Zorvent.dX"), good}});
    ZipCraft::renameEntry(twice, 1, DbName.toLatin1());

    const struct {
        const char *what;
        QByteArray archive;
        Kind kind;
    } cases[] = {
        {"path escape", ZipCraft::archive({{QStringLiteral("../") + unique, good}, {QStringLiteral("../../") + DbName, good}}), Kind::NoEntry},
        {"absolute name", ZipCraft::archive({{absolute, good}, {QStringLiteral("/") + DbName, good}}), Kind::NoEntry},
        {"two entries of the same name", twice, Kind::Damaged},
        {"no database entry", ZipCraft::archive({{QStringLiteral("Zorvent_Config.ini"), "[System]\n"}}), Kind::NoEntry},
        {"the database in a subfolder", ZipCraft::archive({{QStringLiteral("backup/") + DbName, good}}), Kind::NoEntry},
        {"wrong key", ZipCraft::archive({{DbName, databaseFile("another key of 33 characters....", {})}}), Kind::NotOurDatabase},
        {"a plain SQLite file", ZipCraft::archive({{DbName, databaseFile({}, {})}}), Kind::NotOurDatabase},
        {"our key but other tables",
         ZipCraft::archive({{DbName, databaseFile(DatabaseKey, QStringLiteral("create table Notes(x)"))}}), Kind::NotOurDatabase},
        {"not a database at all", ZipCraft::archive({{DbName, noise(50000)}}), Kind::NotOurDatabase},
        {"truncated", crafted([](QByteArray &z) { z.truncate(z.size() * 2 / 3); }), Kind::Damaged},
        {"bad checksum", crafted([](QByteArray &z) { ZipCraft::flipDataByte(z, 0); }), Kind::Damaged},
        {"declared size too small", crafted([](QByteArray &z) { ZipCraft::setDeclaredSize(z, 0, 4096); }), Kind::Damaged},
        {"declared size too large", crafted([&](QByteArray &z) { ZipCraft::setDeclaredSize(z, 0, quint32(good.size() + 4096)); }),
         Kind::Damaged},
        {"not a ZIP file", good, Kind::Damaged},
        {"an empty file", QByteArray(), Kind::Damaged},
    };

    const QByteArray before = FileBytes(db());
    const QStringList filesBefore = FilesUnder(home.path());
    dmMain->qryModule->Open();
    QSignalSpy replaced(dmMain, &TdmMain::DatabaseReplaced);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            DatabaseArchive::restore(*dmMain->conMain, archiveFile(c.archive));
            ADD_FAILURE() << "restored";
        } catch (const DatabaseArchiveError &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.reason().toStdString();
        }
        EXPECT_EQ(FileBytes(db()), before);
        EXPECT_EQ(FilesUnder(home.path()), filesBefore);
        EXPECT_TRUE(dmMain->conMain->Connected());
        EXPECT_TRUE(dmMain->qryModule->Active()) << "the list was closed for nothing";
        EXPECT_FALSE(QFileInfo::exists(escaped));
        EXPECT_FALSE(QFileInfo::exists(absolute));
    }
    EXPECT_EQ(replaced.count(), 0);

    // What the user reads: the reason, and that nothing changed.
    prompts.shown.clear();
    EXPECT_FALSE(DataHousekeeping::RestoreFrom(archiveFile(ZipCraft::archive({{QStringLiteral("a.txt"), "x"}}))));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral("还原失败：备份文件中没有数据库文件“Quelmar_Zorvent.db”。\r当前的数据库没有改动。"));
}

TEST_F(DatabaseArchiveTest, OnlyTheDatabaseEntryIsWrittenWhateverElseTheArchiveHolds)
{
    const QString config = home.file(QStringLiteral("Zorvent_Config.ini"));
    WriteFileBytes(config, "[System]\nSkin=Caramel.skinres\n");
    const QString unique = QStringLiteral("zorvent-extra-%1").arg(::getpid());
    const QByteArray zip = ZipCraft::archive({
        {QStringLiteral("../") + unique, "escaped"},
        {QStringLiteral("/tmp/") + unique, "absolute"},
        {QStringLiteral("Zorvent_Config.ini"), "[System]\nSkin=evil\n"},
        {QStringLiteral("prjZorvent"), "#!/bin/sh\n"},
        {DbName, DatabaseWithItem(QStringLiteral("restored"))},
        {QStringLiteral("Custom/help.mht"), "replaced"},
    });
    const QStringList filesBefore = FilesUnder(home.path());
    ASSERT_NO_THROW(DatabaseArchive::restore(*dmMain->conMain, archiveFile(zip)));
    EXPECT_EQ(scalar(QStringLiteral("select Topic from TiMu")).toString(), QStringLiteral("restored"));
    EXPECT_EQ(FileBytes(config), QByteArray("[System]\nSkin=Caramel.skinres\n"));
    QStringList expected = filesBefore;
    expected.append(DatabaseArchive::safetyCopyName(db()));
    expected.sort();
    EXPECT_EQ(FilesUnder(home.path()), expected);
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).absoluteFilePath(QStringLiteral("../") + unique)));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/") + unique));
}

// The database file has gone (deleted, or lost with its disk): a restore is how the learner gets it back,
// and the copy an earlier restore kept may be all that is left of the old one.
TEST_F(DatabaseArchiveTest, ADatabaseFileThatHasGoneIsPutBackAndTheEarlierCopyKept)
{
    const QString earlier = DatabaseArchive::safetyCopyName(db());
    WriteFileBytes(earlier, DatabaseWithItem(QStringLiteral("earlier")));
    const QByteArray earlierBytes = FileBytes(earlier);
    dmMain->conMain->Close();
    ASSERT_TRUE(QFile::remove(db()));

    const QString archive = archiveFile(ZipCraft::archive({{DbName, DatabaseWithItem(QStringLiteral("restored"))}}));
    EXPECT_TRUE(DataHousekeeping::RestoreFrom(archive));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("还原完成!"));
    EXPECT_TRUE(dmMain->conMain->Connected());
    EXPECT_EQ(scalar(QStringLiteral("select Topic from TiMu")).toString(), QStringLiteral("restored"));
    EXPECT_EQ(FileBytes(earlier), earlierBytes);
    // Its owner can still open it on the next start: it takes no rights from a file that was not there.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(QFileInfo(db()).permissions() & own, own);
}

// The new safety copy cannot be made (here a folder holds its name, as a full disk would stop it): the
// restore stops before anything is replaced, and the copy an earlier restore kept is not lost on the way.
TEST_F(DatabaseArchiveTest, ASafetyCopyThatCannotBeMadeLeavesTheEarlierCopyAndTheDatabase)
{
    const QString earlier = DatabaseArchive::safetyCopyName(db());
    WriteFileBytes(earlier, DatabaseWithItem(QStringLiteral("earlier")));
    const QByteArray earlierBytes = FileBytes(earlier);
    const QVariant items = scalar(QStringLiteral("select count(*) from TiMu"));
    ASSERT_TRUE(QDir().mkpath(db() + QStringLiteral(".restoring-copy")));

    const QString archive = archiveFile(ZipCraft::archive({{DbName, DatabaseWithItem(QStringLiteral("restored"))}}));
    EXPECT_FALSE(DataHousekeeping::RestoreFrom(archive));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith(QStringLiteral("还原失败：无法保留当前数据库的副本：")))
        << prompts.shown[0].text.toStdString();
    EXPECT_TRUE(prompts.shown[0].text.endsWith(QStringLiteral("当前的数据库没有改动。")));
    EXPECT_EQ(FileBytes(earlier), earlierBytes);
    EXPECT_TRUE(dmMain->conMain->Connected());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu")), items);
}

// The process dies at each point of a restore; the next start finds the old database or the new one, and
// it opens.
TEST_F(DatabaseArchiveTest, ARestoreStoppedByForceLeavesADatabaseThatOpens)
{
    dataModule.reset();
    const QByteArray oldBytes = DatabaseWithItem(QStringLiteral("old"));
    // Large enough for the extraction to take several pieces.
    const QString archive = archiveFile(ZipCraft::archive({{DbName, DatabaseWithItem(QStringLiteral("new"), noise(3 << 20))}}));

    const struct {
        const char *what;
        std::optional<Step> step; // none: in the middle of the extraction
        const char *expected;
    } points[] = {
        {"while extracting", std::nullopt, "old"},
        {"extracted", Step::Extracted, "old"},
        {"verified", Step::Verified, "old"},
        {"safety copy kept", Step::SafetyCopied, "old"},
        {"replaced", Step::Replaced, "new"},
        {"reopened", Step::Reopened, "new"},
    };
    for (const auto &point : points) {
        SCOPED_TRACE(point.what);
        WriteFileBytes(db(), oldBytes);
        const bool stopped = StoppedInChild([&] {
            TUniConnection c;
            useItemDatabaseCipher(c);
            c.setDatabase(db());
            c.Open();
            DatabaseArchive::restore(
                c, archive,
                [&](double share) {
                    if (!point.step && share > 0.3)
                        ::raise(SIGKILL);
                },
                [&](Step step) {
                    if (point.step == step)
                        ::raise(SIGKILL);
                });
        });
        ASSERT_TRUE(stopped) << "the child was not stopped there";
        EXPECT_EQ(TopicIn(db()), QLatin1String(point.expected));

        // The next restore clears what the stopped one left and goes through.
        TUniConnection c;
        useItemDatabaseCipher(c);
        c.setDatabase(db());
        c.Open();
        ASSERT_NO_THROW(DatabaseArchive::restore(c, archive));
        EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.restoring-*")}, QDir::Files | QDir::Hidden).isEmpty());
        c.Close();
        EXPECT_EQ(TopicIn(db()), QStringLiteral("new"));
    }
}

TEST_F(DatabaseArchiveTest, AFailedBackupKeepsTheOldArchiveAndTheOpenList)
{
    addPicture(QStringLiteral("P2"), QStringLiteral("T1"), 1, noise(3 << 20));
    dmMain->qryModule->Open();
    const QString archive = archives.filePath(QStringLiteral("keep.zip"));
    WriteFileBytes(archive, "the archive of last week");

    // Files may grow to 1 MiB only: the archive cannot be written, as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool done = DataHousekeeping::BackupTo(archive);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(done);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith(QStringLiteral("备份失败："))) << prompts.shown[0].text.toStdString();
    EXPECT_EQ(FileBytes(archive), QByteArray("the archive of last week"));
    EXPECT_EQ(QDir(archives.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.zip")});
    EXPECT_TRUE(dmMain->conMain->Connected());
    EXPECT_TRUE(dmMain->qryModule->Active());
    EXPECT_FALSE(dmMain->conMain->InTransaction());
    // The database takes changes again.
    addItem(QStringLiteral("T9"), QStringLiteral("N1"), QStringLiteral("after"));

    // The database file itself is never the archive.
    prompts.shown.clear();
    const QByteArray database = FileBytes(db());
    EXPECT_FALSE(DataHousekeeping::BackupTo(db()));
    EXPECT_EQ(FileBytes(db()), database);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("备份失败：备份文件不能覆盖正在使用的数据库"));
}

TEST_F(DatabaseArchiveTest, CompactionShrinksTheFileOrSaysWhyNot)
{
    for (int i = 0; i < 20; ++i)
        addPicture(QStringLiteral("X%1").arg(i), QStringLiteral("T1"), i + 1, noise(100 * 1024));
    RunSQL(QStringLiteral("delete from TuPian where TuPianID like 'X%'"));
    dmMain->qryModule->Open();
    const qint64 before = QFileInfo(db()).size();
    ASSERT_TRUE(DataHousekeeping::Compact());
    EXPECT_LT(QFileInfo(db()).size(), before / 2);
    EXPECT_EQ(prompts.shown.value(0).text, QStringLiteral("优化完毕！"));
    EXPECT_TRUE(dmMain->qryModule->Active());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TuPian")).toInt(), 1);

    // The windows are painted on the caller's thread while the rebuild runs.
    int calls = 0;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    DatabaseArchive::compact(*dmMain->conMain, [&] {
        ++calls;
        elsewhere |= std::this_thread::get_id() != caller;
    });
    EXPECT_GE(calls, 1);
    EXPECT_FALSE(elsewhere);

    // A writer holds the file: the reason, in the program's words, under the message.
    prompts.shown.clear();
    dmMain->conMain->StartTransaction();
    EXPECT_FALSE(DataHousekeeping::Compact());
    dmMain->conMain->Rollback();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].icon, Prompts::Icon::Error);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("优化错误！\r数据库正被占用，请稍后再试。"));
}

// Another program has the database open while a restore swaps it. A restore that went through would leave
// that program's journal beside the new file, to be rolled into it on the next opening; so the restore
// waits for no one, refuses while the file is in use, and clears a journal left by a program that died
// into the file it belongs to. Whatever it answers, the database and the safety copy stay whole.
TEST_F(DatabaseArchiveTest, ARestoreWhileAnotherProgramUsesTheDatabaseDamagesNothing)
{
    dmMain->conMain->Close();
    const QByteArray oldBytes = DatabaseWithItem(QStringLiteral("old"));
    const QString archive = archiveFile(ZipCraft::archive({{DbName, DatabaseWithItem(QStringLiteral("restored"))}}));
    // More pages than the other program's cache holds: it writes some into the file before it commits.
    const char *const large = "PRAGMA cache_size = 10; BEGIN IMMEDIATE;"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                              " INSERT INTO TuPian(TuPianID, TiMuID, Pos, Pic) SELECT 'W' || i, 'T-old', i, randomblob(20000) FROM n";

    const struct {
        const char *what;
        const char *before, *after; // the other program's statements; none: a log left beside the file
        bool stopsFirst;            // it is gone before the restore starts
        bool refused;
        const char *topic;          // of the database afterwards
        int afterCode;              // the result of the other program's `after`
    } cases[] = {
        {"in a write transaction", "BEGIN IMMEDIATE; INSERT INTO FenLei VALUES('W', 'w')", "COMMIT", false, true, "old", SQLITE_OK},
        {"in a write transaction larger than its cache", large, "COMMIT", false, true, "old", SQLITE_OK},
        {"stopped by force in the middle of a large write", large, "KILL", true, false, "restored", -1},
        {"with the file open between two writes", "SELECT count(*) FROM TiMu", "INSERT INTO FenLei VALUES('W', 'w')", false,
         false, "restored", SQLITE_READONLY_DBMOVED},
        {"gone, with a log of its own left beside the file", nullptr, nullptr, false, true, "old", SQLITE_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dmMain->conMain->Close();
        WriteFileBytes(db(), oldBytes);
        QFile::remove(DatabaseArchive::safetyCopyName(db()));
        dmMain->conMain->Open();
        dmMain->qryModule->Open();

        std::optional<OtherProgram> other;
        if (c.before) {
            other.emplace(db(), c.before, c.after);
            ASSERT_EQ(other->ready(), SQLITE_OK);
        } else {
            WriteFileBytes(db() + QStringLiteral("-wal"), noise(4096));
        }
        int afterCode = SQLITE_OK;
        if (c.stopsFirst)
            afterCode = other->finish();

        bool refused = false;
        try {
            DatabaseArchive::restore(*dmMain->conMain, archive);
        } catch (const DatabaseArchiveError &e) {
            refused = true;
            EXPECT_EQ(e.kind(), Kind::InUse) << e.reason().toStdString();
            EXPECT_TRUE(dmMain->qryModule->Active()) << "the list was closed for nothing";
        }
        EXPECT_EQ(refused, c.refused);
        if (other && !c.stopsFirst)
            afterCode = other->finish();
        EXPECT_EQ(afterCode, c.afterCode);
        QFile::remove(db() + QStringLiteral("-wal"));

        EXPECT_EQ(IntegrityOf(db()), QStringLiteral("ok"));
        if (QFileInfo::exists(DatabaseArchive::safetyCopyName(db()))) {
            EXPECT_EQ(IntegrityOf(DatabaseArchive::safetyCopyName(db())), QStringLiteral("ok"));
        }
        dmMain->conMain->Close();
        EXPECT_EQ(TopicIn(db()), QLatin1String(c.topic));
        // What the other program committed after a refusal is there.
        if (c.refused && c.before) {
            EXPECT_GT(scalar(QStringLiteral("select (select count(*) from FenLei where FenLeiID = 'W')"
                                            " + (select count(*) from TuPian where TuPianID like 'W%')")).toInt(), 0);
        }
    }

    // What the learner reads.
    WriteFileBytes(db() + QStringLiteral("-wal"), noise(4096));
    prompts.shown.clear();
    EXPECT_FALSE(DataHousekeeping::RestoreFrom(archive));
    QFile::remove(db() + QStringLiteral("-wal"));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("还原失败：数据库正被其他程序使用。\r当前的数据库没有改动。"));
}

// Files that open with the key and hold the five tables, yet are not a whole database of this program: each
// would have been put in place, with the old database left only as the safety copy.
TEST_F(DatabaseArchiveTest, AForeignSchemaOrADamagedPageIsRefusedAndTheDatabaseKept)
{
    QTemporaryDir scratch;
    auto database = [&](const QStringList &changes) {
        const QString file = scratch.filePath(QStringLiteral("x%1.db").arg(QRandomGenerator::global()->generate()));
        WriteFileBytes(file, DatabaseWithItem(QStringLiteral("foreign"), noise(300 * 1024)));
        TUniConnection c;
        useItemDatabaseCipher(c);
        c.setDatabase(file);
        for (const QString &sql : changes)
            c.ExecSQL(sql);
        c.Close();
        return FileBytes(file);
    };
    QByteArray damaged = database({});
    // A page in the middle of the picture's chain: the file opens, but one page no longer reads.
    damaged.replace(damaged.size() / 2, 64, QByteArray(64, '\x5a'));

    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"a trigger of its own",
         database({QStringLiteral("create trigger purge after update on TiMu begin "
                                  "delete from TiMu where TiMuID = new.TiMuID; end")})},
        {"the right tables with a column renamed",
         database({QStringLiteral("delete from TiMu"), QStringLiteral("drop table TiMu"),
                   QStringLiteral("create table TiMu(TiMuID TEXT NOT NULL PRIMARY KEY, MuLuID TEXT NOT NULL REFERENCES "
                                  "JieGou(MuLuID) ON DELETE CASCADE, Datum TEXT, Level_TiMu INTEGER DEFAULT 0, Topic TEXT, "
                                  "Keywords TEXT, NeiRong TEXT, BeiZhu TEXT)"),
                   QStringLiteral("create index TiMu_MuLuID on TiMu(MuLuID)")})},
        {"the pictures without their column",
         database({QStringLiteral("drop table TuPian"),
                   QStringLiteral("create table TuPian(TuPianID TEXT NOT NULL PRIMARY KEY, TiMuID TEXT NOT NULL "
                                  "REFERENCES TiMu(TiMuID) ON DELETE CASCADE, Pos INTEGER NOT NULL DEFAULT 0)"),
                   QStringLiteral("create index TuPian_TiMuID_Pos on TuPian(TiMuID, Pos)")})},
        {"a damaged page", damaged},
    };

    dmMain->qryModule->Open();
    const QByteArray before = FileBytes(db());
    const QStringList filesBefore = FilesUnder(home.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.shown.clear();
        EXPECT_FALSE(DataHousekeeping::RestoreFrom(archiveFile(ZipCraft::archive({{DbName, c.file}}))));
        ASSERT_EQ(prompts.shown.size(), 1);
        EXPECT_EQ(prompts.shown[0].text, QStringLiteral("还原失败：备份文件中的数据库不是本程序的数据库，或者已经损坏。"
                                                        "\r当前的数据库没有改动。"));
        EXPECT_EQ(FileBytes(db()), before);
        EXPECT_EQ(FilesUnder(home.path()), filesBefore);
        EXPECT_TRUE(dmMain->qryModule->Active());
    }
    // The same schema written out otherwise, without comments, on one line and with its key words in lower
    // case, is the program's schema still.
    QFile schema(QStringLiteral(ZORVENT_SOURCE_DIR "/store/schema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    QString otherwise = QString::fromUtf8(schema.readAll()).remove(QRegularExpression(QStringLiteral("--[^\n]*"))).simplified();
    for (const char *word : {"CREATE", "TABLE", "INDEX", "TEXT", "INTEGER", "BLOB", "NOT", "NULL", "PRIMARY", "KEY", "DEFAULT"})
        otherwise.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word))), QString::fromLatin1(word).toLower());
    const QString file = scratch.filePath(QStringLiteral("otherwise.db"));
    WriteFileBytes(file, QByteArray());
    {
        TUniConnection c;
        useItemDatabaseCipher(c);
        c.setRequiredTables({});
        c.setDatabase(file);
        ASSERT_EQ(sqlite3_exec(c.handle(), otherwise.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        c.ExecSQL(QStringLiteral("insert into FenLei values('C', 'c')"));
    }
    EXPECT_TRUE(DataHousekeeping::RestoreFrom(archiveFile(ZipCraft::archive({{DbName, FileBytes(file)}}))));
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei")).toString(), QStringLiteral("c"));
}

// An archive whose entry says it is far larger than the archive could hold of an encrypted database, the
// honest way (zeros deflate a thousandfold) or by a lie in its headers: refused as damaged before a byte
// is written, whatever room the disk has.
TEST_F(DatabaseArchiveTest, AnEntryFarLargerThanItsArchiveIsRefusedBeforeAnythingIsWritten)
{
    QByteArray lying = ZipCraft::archive({{DbName, DatabaseWithItem(QStringLiteral("lie"))}});
    ZipCraft::setDeclaredSize(lying, 0, 0xFFFFFFF0u);
    const struct {
        const char *what;
        QByteArray archive;
    } cases[] = {
        {"64 MiB of zeros", ZipCraft::archive({{DbName, QByteArray(64 << 20, '\0')}})},
        {"a size of 4 GiB declared for a few KB", lying},
    };
    const QByteArray before = FileBytes(db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bool wrote = false;
        try {
            DatabaseArchive::restore(*dmMain->conMain, archiveFile(c.archive), [&](double) { wrote = true; });
            ADD_FAILURE() << "restored";
        } catch (const DatabaseArchiveError &e) {
            EXPECT_EQ(e.kind(), Kind::Damaged);
            EXPECT_EQ(e.reason(), QStringLiteral("备份文件已损坏，或者不是本程序的备份"));
        }
        EXPECT_FALSE(wrote);
        EXPECT_EQ(FileBytes(db()), before);
    }
}

// A backup stopped by force leaves its temporary file in the folder the learner chose; the next backup
// there clears it away, and nothing that only looks like it: a copy of a whole backup under such a name, a
// file of another kind, a link.
TEST_F(DatabaseArchiveTest, ABackupClearsWhatAStoppedOneLeftInItsFolder)
{
    addPicture(QStringLiteral("P2"), QStringLiteral("T1"), 1, noise(4 << 20));
    const QString archive = archives.filePath(QStringLiteral("备份.zip"));
    const bool stopped = StoppedInChild([&] {
        TUniConnection c;
        useItemDatabaseCipher(c);
        c.setDatabase(db());
        DatabaseArchive::backup(c, archive, [](double share) {
            if (share > 0.3)
                ::raise(SIGKILL);
        });
    });
    ASSERT_TRUE(stopped) << "the backup was not stopped";
    const QStringList left = QDir(archives.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_FALSE(left.isEmpty()) << "the stopped backup left nothing to clear";

    const QByteArray whole = ZipCraft::archive({{DbName, FileBytes(db())}});
    const QStringList lookalikes = {QStringLiteral("old.zip.backup"), QStringLiteral("notes.zip.Ab12Cd"), QStringLiteral("link.zip.Zz99zz")};
    WriteFileBytes(archives.filePath(lookalikes[0]), whole);
    WriteFileBytes(archives.filePath(lookalikes[1]), "PK\x03\x04 but a note of the learner's own");
    ASSERT_TRUE(QFile::link(archives.filePath(left.first()), archives.filePath(lookalikes[2])));
    QStringList expected = lookalikes + QStringList{QStringLiteral("备份.zip")};
    expected.sort();

    ASSERT_TRUE(DataHousekeeping::BackupTo(archive));
    EXPECT_EQ(QDir(archives.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
    EXPECT_EQ(FileBytes(archives.filePath(lookalikes[0])), whole);
}

// Another program's hold on the database, and its restore under this one, reach the learner in the
// program's words rather than the library's.
TEST_F(DatabaseArchiveTest, AnotherProgramsHoldAndRestoreAreToldInTheProgramsWords)
{
    {
        TUniConnection other;
        useItemDatabaseCipher(other);
        other.setDatabase(db());
        other.ExecSQL(QStringLiteral("begin exclusive"));
        EXPECT_FALSE(DataHousekeeping::BackupTo(archives.filePath(QStringLiteral("备份.zip"))));
    }
    {
        TUniConnection other;
        useItemDatabaseCipher(other);
        other.setDatabase(db());
        DatabaseArchive::restore(other, archiveFile(ZipCraft::archive({{DbName, DatabaseWithItem(QStringLiteral("theirs"))}})));
    }
    EXPECT_FALSE(RunGuarded([this] { addItem(QStringLiteral("T2"), QStringLiteral("N1"), QStringLiteral("mine")); }));
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("备份失败：数据库正被占用，请稍后再试。"));
    EXPECT_EQ(prompts.shown[1].text, QStringLiteral("数据库文件已被替换，请重新启动程序。"));
}
