// Opening the encrypted item database, its tables and cascades, and the SQL the program builds.

#include "DatabaseFixture.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/SqliteCipher.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "store/DatabaseCipher.h"
#include "store/udmMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QScopeGuard>

#include <sqlite3.h>

#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString openError(TUniConnection &connection)
{
    try {
        connection.Open();
    } catch (const EDatabaseError &e) {
        return e.message();
    }
    return QString();
}

QStringList columnsOf(TUniConnection &connection, const QString &table)
{
    TUniQuery query;
    query.setConnection(&connection);
    query.setSQL(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    query.Open();
    QStringList names;
    for (query.First(); !query.Eof(); query.Next())
        names.append(query.FieldByName(QStringLiteral("name")).AsString());
    return names;
}

const QList<QPair<QString, QStringList>> &expectedSchema()
{
    static const QList<QPair<QString, QStringList>> tables = {
        {"FenLei", {"FenLeiID", "MingCheng"}},
        {"JieGou", {"MuLuID", "PID", "MuLu", "FenLeiID", "BeiZhu"}},
        {"TiMu", {"TiMuID", "MuLuID", "RiQi", "Level_TiMu", "Topic", "Keywords", "NeiRong", "BeiZhu"}},
        {"TuPian", {"TuPianID", "TiMuID", "Pos", "Pic"}},
        {"JiHua", {"JiHuaID", "MingCheng", "RiQi", "IDS"}},
    };
    return tables;
}

} // namespace

TEST_F(DatabaseTest, OpensWithTheKeyAndSwitchesForeignKeysOnAtEveryOpening)
{
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    connection.Close();
    connection.Open();
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);

    // The file on disk is not readable as a plain database.
    EXPECT_FALSE(FileBytes(dbFile).startsWith("SQLite format 3"));
}

TEST_F(DatabaseTest, FilesWithTheLibrarysDefaultPageSizeStillOpen)
{
    const QString older = home.file(QStringLiteral("older.db"));
    CreateTestDatabase(older, QByteArray(DatabaseKey, DatabaseKeyLength), 0);
    connection.setDatabase(older);
    connection.ExecSQL(QStringLiteral("insert into FenLei values('k','n')"));
    connection.Close();
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei")).toString(), QStringLiteral("n"));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

TEST_F(DatabaseTest, MissingFileIsRefusedAndNotCreated)
{
    const QString missing = home.file(QStringLiteral("nothing.db"));
    connection.setDatabase(missing);
    EXPECT_EQ(openError(connection), QStringLiteral("Database does not exist"));
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A folder of that name is no database either.
    QDir(home.path()).mkdir(QStringLiteral("folder.db"));
    connection.setDatabase(home.file(QStringLiteral("folder.db")));
    EXPECT_EQ(openError(connection), QStringLiteral("Database does not exist"));

    QString error;
    EXPECT_FALSE(OpenDatabase(&connection, missing, &error));
    EXPECT_EQ(error, QStringLiteral("Database does not exist"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(DatabaseTest, ForeignFilesFailWithTheLibrarysErrorAndAreLeftUntouched)
{
    const QString wrongKey = home.file(QStringLiteral("wrongkey.db"));
    CreateTestDatabase(wrongKey, QByteArray("abcdefgh0000000000000000000000000"));
    const QString wrongKeySmallPages = home.file(QStringLiteral("wrongkey1k.db"));
    CreateTestDatabase(wrongKeySmallPages, QByteArray("abcdefgh0000000000000000000000000"), 0);
    const QString plain = home.file(QStringLiteral("plain.db"));
    CreateTestDatabase(plain, QByteArray());
    const QString garbage = home.file(QStringLiteral("garbage.db"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }

    for (const QString &file : {wrongKey, wrongKeySmallPages, plain, garbage}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = FileBytes(file);
        connection.setDatabase(file);
        EXPECT_EQ(openError(connection), QStringLiteral("file is encrypted or is not a database"));
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    }
}

// An empty file, or a database of another program, opens with the key like any new database; without the
// program's tables it is refused as not the program's, and nothing is written to it, also when a later use
// of the connection tries again.
TEST_F(DatabaseTest, AFileWithoutTheProgramsTablesIsNotOurDatabaseAndIsLeftUntouched)
{
    const QString empty = home.file(QStringLiteral("empty.db"));
    WriteFileBytes(empty, QByteArray());
    const QString partial = home.file(QStringLiteral("partial.db"));
    CreateTestDatabase(partial);
    {
        TUniConnection any;
        useItemDatabaseCipher(any);
        any.setRequiredTables({});
        any.setDatabase(partial);
        any.ExecSQL(QStringLiteral("drop table JiHua"));
    }

    for (const QString &file : {empty, partial}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = FileBytes(file);
        const QDateTime modified = QFileInfo(file).lastModified();
        connection.setDatabase(file);
        for (const char *attempt : {"opening", "using the closed connection"}) {
            try {
                if (QByteArray(attempt) == "opening")
                    connection.Open();
                else
                    connection.ExecSQL(QStringLiteral("select 1"));
                ADD_FAILURE() << attempt << ": opened";
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.resultCode(), SQLITE_NOTADB) << attempt;
                EXPECT_EQ(messageOf(e), QStringLiteral("文件不是本程序的数据库，或者已经损坏。")) << attempt;
            }
            EXPECT_FALSE(connection.Connected());
        }
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_EQ(QFileInfo(file).lastModified(), modified);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    }
}

// The connection tries the program's page size, then the library's. A damaged file whose key worked with
// the first reports its damage, not the second attempt's "not a database"; one made with the library's
// page size reports the damage the second attempt found.
TEST_F(DatabaseTest, ATruncatedFileReportsItsDamage)
{
    const QString small = home.file(QStringLiteral("small-pages.db"));
    CreateTestDatabase(small, QByteArray(DatabaseKey, DatabaseKeyLength), 0);
    for (const QString &file : {dbFile, small}) {
        connection.setDatabase(file);
        addCategory(QStringLiteral("C"), QStringLiteral("c"));
        addNode(QStringLiteral("N"), QStringLiteral("-1"), QStringLiteral("C"), QStringLiteral("n"));
        connection.ExecSQL(QStringLiteral("begin"));
        for (int i = 0; i < 300; ++i)
            connection.ExecSQL(FormatSQL(QStringLiteral("insert into TiMu(TiMuID,MuLuID,NeiRong) values(%s,'N',hex(randomblob(500)))"),
                                         {QStringLiteral("T%1").arg(i)}));
        connection.ExecSQL(QStringLiteral("commit"));
        connection.Close();
    }

    for (const QString &file : {dbFile, small}) {
        const QByteArray whole = FileBytes(file);
        for (const qsizetype size : {qsizetype(4096), qsizetype(20000), whole.size() / 2}) {
            SCOPED_TRACE(QStringLiteral("%1 cut to %2 bytes").arg(QFileInfo(file).fileName()).arg(size).toStdString());
            const QString cut = home.file(QStringLiteral("cut.db"));
            WriteFileBytes(cut, whole.left(size));
            connection.setDatabase(cut);
            try {
                connection.Open();
                connection.ExecSQL(QStringLiteral("select count(*) from TiMu"));
                ADD_FAILURE() << "read a truncated file";
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.resultCode(), SQLITE_CORRUPT) << e.what();
                EXPECT_EQ(messageOf(e), QStringLiteral("数据库文件已经损坏。"));
            }
            connection.Close();
        }
    }
}

// Callers tell a foreign file, a lock held elsewhere and a full disk apart by the library's result code,
// not by its English message; the dataset layer's own refusals carry none.
TEST_F(DatabaseTest, FailuresCarryTheLibrarysResultCode)
{
    const QString garbage = home.file(QStringLiteral("garbage.db"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    addCategory(QStringLiteral("F"), QStringLiteral("数学"));

    struct Case {
        const char *name;
        std::function<void()> step;
        int code;
        int extendedCode;
    };
    const Case cases[] = {
        {"foreign file",
         [&] {
             TUniConnection foreign;
             useItemDatabaseCipher(foreign);
             foreign.setDatabase(garbage);
             foreign.Open();
         },
         SQLITE_NOTADB, SQLITE_NOTADB},
        {"write lock held by another connection",
         [&] {
             TUniConnection other;
             useItemDatabaseCipher(other);
             other.setDatabase(dbFile);
             other.StartTransaction();
             connection.StartTransaction();
         },
         SQLITE_BUSY, SQLITE_BUSY},
        {"file full",
         [&] {
             // A file held at its page count fills up as a full disk does.
             connection.ExecSQL(QStringLiteral("PRAGMA max_page_count = %1").arg(scalar(QStringLiteral("PRAGMA page_count")).toInt()));
             connection.ExecSQL(QStringLiteral("insert into FenLei values('big', hex(zeroblob(100000)))"));
         },
         SQLITE_FULL, SQLITE_FULL},
        {"duplicate key", [&] { addCategory(QStringLiteral("F"), QStringLiteral("又一个")); }, SQLITE_CONSTRAINT,
         SQLITE_CONSTRAINT_PRIMARYKEY},
        {"missing file",
         [&] {
             TUniConnection missing;
             missing.setDatabase(home.file(QStringLiteral("nothing.db")));
             missing.Open();
         },
         0, 0},
        {"closed dataset",
         [&] {
             TUniQuery query;
             query.setConnection(&connection);
             query.Edit();
         },
         0, 0},
    };
    for (const Case &c : cases) {
        connection.Close();
        try {
            c.step();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.resultCode(), c.code) << c.name << ": " << e.what();
            EXPECT_EQ(e.extendedResultCode(), c.extendedCode) << c.name << ": " << e.what();
        }
    }
}

// What the learner reads when the library fails: the program's own words, naming the file where there is
// something to do about it. Failures the machine can make are made; the rest are told as the library
// would raise them.
TEST_F(DatabaseTest, FailuresOfTheLibraryAreToldInTheProgramsWords)
{
    addCategory(QStringLiteral("F"), QStringLiteral("数学"));
    const QString file = QDir::toNativeSeparators(dbFile);
    const QString garbage = home.file(QStringLiteral("garbage.db"));
    WriteFileBytes(garbage, QByteArray(4096, '\x5a'));

    struct Case {
        const char *name;
        std::function<void()> step;
        QString text;
    };
    const Case cases[] = {
        {"another connection holds the file",
         [&] {
             TUniConnection other;
             useItemDatabaseCipher(other);
             other.setDatabase(dbFile);
             other.ExecSQL(QStringLiteral("begin exclusive"));
             connection.ExecSQL(QStringLiteral("select count(*) from FenLei"));
         },
         QStringLiteral("数据库正被占用，请稍后再试。")},
        {"a table locked inside the library", [] { throw EDatabaseError(QStringLiteral("database table is locked"), SQLITE_LOCKED); },
         QStringLiteral("数据库正被占用，请稍后再试。")},
        {"a connection that may only read",
         [&] {
             connection.ExecSQL(QStringLiteral("PRAGMA query_only = 1"));
             addCategory(QStringLiteral("G"), QStringLiteral("g"));
         },
         QStringLiteral("数据库文件“%1”是只读的，无法保存修改。").arg(file)},
        {"a read-only file of no known name",
         [] { throw EDatabaseError(QStringLiteral("attempt to write a readonly database"), SQLITE_READONLY); },
         QStringLiteral("数据库文件是只读的，无法保存修改。")},
        {"no journal can be made beside the file",
         [&] {
             connection.Open();
             // Every descriptor taken, as a folder that cannot be written refuses the journal.
             struct rlimit saved;
             ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
             const int lowest = ::open("/dev/null", O_RDONLY);
             ::close(lowest);
             struct rlimit none = saved;
             none.rlim_cur = rlim_t(lowest);
             ::setrlimit(RLIMIT_NOFILE, &none);
             const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
             addCategory(QStringLiteral("H"), QStringLiteral("h"));
         },
         QStringLiteral("无法打开数据库文件“%1”，请检查它和它所在文件夹的读写权限。").arg(file)},
        {"a file that does not open, of no known name",
         [] { throw EDatabaseError(QStringLiteral("unable to open database file"), SQLITE_CANTOPEN); },
         QStringLiteral("无法打开数据库文件，请检查它和它所在文件夹的读写权限。")},
        {"the file replaced under the open connection, as a restore elsewhere does",
         [&] {
             connection.Open();
             ASSERT_TRUE(QFile::rename(dbFile, dbFile + QStringLiteral(".old")));
             ASSERT_TRUE(QFile::copy(dbFile + QStringLiteral(".old"), dbFile));
             addCategory(QStringLiteral("I"), QStringLiteral("i"));
         },
         QStringLiteral("数据库文件已被替换，请重新启动程序。")},
        {"not a database",
         [&] {
             TUniConnection foreign;
             useItemDatabaseCipher(foreign);
             foreign.setDatabase(garbage);
             foreign.Open();
         },
         QStringLiteral("文件不是本程序的数据库，或者已经损坏。")},
        {"a full file",
         [&] {
             connection.ExecSQL(QStringLiteral("PRAGMA max_page_count = %1").arg(scalar(QStringLiteral("PRAGMA page_count")).toInt()));
             connection.ExecSQL(QStringLiteral("insert into FenLei values('big', hex(zeroblob(100000)))"));
         },
         QStringLiteral("磁盘空间不足，无法写入数据库。")},
        {"a rule of the schema, in the library's words", [&] { addCategory(QStringLiteral("F"), QStringLiteral("又一个")); },
         QStringLiteral("UNIQUE constraint failed: FenLei.FenLeiID")},
    };
    for (const Case &c : cases) {
        connection.Close();
        try {
            c.step();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(messageOf(e), c.text) << c.name << ": " << e.what();
        }
    }
}

TEST_F(DatabaseTest, ClosedConnectionOpensAgainOnUse)
{
    connection.Open();
    connection.Close();
    TUniQuery query;
    query.setConnection(&connection);
    query.setSQL(QStringLiteral("select * from FenLei"));
    query.Open();
    EXPECT_TRUE(connection.Connected());

    connection.Close();
    EXPECT_FALSE(query.Active()); // closing the connection closes its queries
    EXPECT_EQ(connection.ExecSQL(QStringLiteral("insert into FenLei values('k','n')")), 1);
    EXPECT_TRUE(connection.Connected());

    // While the file is missing every use fails the same way, and nothing is created.
    connection.Close();
    ASSERT_TRUE(QFile::rename(dbFile, dbFile + QStringLiteral(".away")));
    EXPECT_THROW(query.Open(), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(dbFile));
    ASSERT_TRUE(QFile::rename(dbFile + QStringLiteral(".away"), dbFile));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST_F(DatabaseTest, TablesHaveTheColumnsInTheirOrder)
{
    for (const auto &[table, columns] : expectedSchema())
        EXPECT_EQ(columnsOf(connection, table), columns) << table.toStdString();
}

TEST(ShippedDatabase, TheProgramFolderHoldsAnEmptyDatabaseThatOpensWithTheKey)
{
    // Copied first: the program folder's file must not be touched by tests.
    const QString shipped = QStringLiteral(ZORVENT_PROGRAM_DIR "/Quelmar_Zorvent.db");
    ASSERT_TRUE(QFileInfo::exists(shipped)) << "the build makes the program folder's database";
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(QFile::copy(shipped, copy));

    TUniConnection connection;
    connection.setDatabase(copy);
    useItemDatabaseCipher(connection);
    connection.Open();
    {
        TUniQuery pages;
        pages.setConnection(&connection);
        pages.setSQL(QStringLiteral("PRAGMA cipher_page_size"));
        pages.Open();
        EXPECT_EQ(pages.Fields(0).AsInteger(), 4096);
    }
    for (const auto &[table, columns] : expectedSchema()) {
        EXPECT_EQ(columnsOf(connection, table), columns) << table.toStdString();
        TUniQuery rows;
        rows.setConnection(&connection);
        rows.setSQL(QStringLiteral("select * from %1").arg(table));
        rows.Open();
        EXPECT_EQ(rows.RecordCount(), 0) << table.toStdString();
    }
    connection.Close();

    TUniConnection withoutKey;
    withoutKey.setDatabase(copy);
    EXPECT_THROW(withoutKey.Open(), EDatabaseError);
}

// The one way the build tool, the tests and the benchmarks make a file gives the program's format: pages of
// the program's size, and the key derived as the cipher library's format 3 derives it (64,000 rounds; a
// later library must be told so through the compatibility setting, which is what it is for). Each file is
// read with nothing but the settings named, so a fall-back cannot hide a wrong format.
TEST(DatabaseFormat, AFileMadeByTheHelperOpensWithTheProgramsPageSizeAndCompatibility)
{
    QTemporaryDir dir;
    SqliteCipher libraryPages = ItemDatabaseCipher;
    libraryPages.pageSize = 0;
    const struct {
        const char *name;
        SqliteCipher madeWith;
    } files[] = {
        {"helper.db", ItemDatabaseCipher},
        {"library-pages.db", libraryPages}, // shows that a file of another format fails the readings
    };
    const struct {
        const char *settings;
        bool opens[2]; // the files above
    } readings[] = {
        {"PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;", {true, false}},
        {"PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 256000;", {false, false}},
        {"PRAGMA cipher_page_size = 1024;", {false, true}},
    };
    for (int f = 0; f < 2; ++f) {
        const std::string path = QFile::encodeName(dir.filePath(QString::fromLatin1(files[f].name))).toStdString();
        std::string error;
        ASSERT_TRUE(CreateSqliteDatabase(path, files[f].madeWith, ZORVENT_SOURCE_DIR "/store/schema.sql", error)) << error;
        for (const auto &reading : readings) {
            SCOPED_TRACE(std::string(files[f].name) + " read with " + reading.settings);
            SqliteHandle db;
            ASSERT_EQ(OpenKeyedSqlite(path, false, SqliteCipher{ItemDatabaseCipher.key}, db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db.get(), reading.settings, nullptr, nullptr, nullptr), SQLITE_OK);
            const int rc = sqlite3_exec(db.get(), "select count(*) from JiHua", nullptr, nullptr, nullptr);
            EXPECT_EQ(rc == SQLITE_OK, reading.opens[f]) << sqlite3_errmsg(db.get());
        }
    }

    // The program's own connection, which would also take the library's page size, reads the helper's
    // file with its own.
    TUniConnection connection;
    useItemDatabaseCipher(connection);
    connection.setDatabase(dir.filePath(QStringLiteral("helper.db")));
    TUniQuery pages;
    pages.setConnection(&connection);
    pages.setSQL(QStringLiteral("PRAGMA cipher_page_size"));
    pages.Open();
    EXPECT_EQ(pages.Fields(0).AsInteger(), DatabasePageSize);
}

TEST(BuildTool, CreatesAnAbsentDatabaseAndNeverOverwritesOne)
{
    const QString tool = QStringLiteral(ZORVENT_PROGRAM_DIR "/../tools/mkdb");
    ASSERT_TRUE(QFileInfo(tool).isExecutable());
    const QString schema = QStringLiteral(ZORVENT_SOURCE_DIR "/store/schema.sql");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Quelmar_Zorvent.db"));

    EXPECT_EQ(QProcess::execute(tool, {schema, target}), 0);
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Quelmar_Zorvent.db")});

    // The learner's data in an existing file survives another build.
    {
        TUniConnection connection;
        connection.setDatabase(target);
        useItemDatabaseCipher(connection);
        connection.ExecSQL(QStringLiteral("insert into FenLei values('k','数学')"));
    }
    const QByteArray before = FileBytes(target);
    EXPECT_EQ(QProcess::execute(tool, {schema, target}), 0);
    EXPECT_EQ(FileBytes(target), before);

    // So does any other file of that name.
    const QString other = dir.filePath(QStringLiteral("other.db"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
    EXPECT_EQ(QProcess::execute(tool, {schema, other}), 0);
    EXPECT_EQ(FileBytes(other), QByteArray("not a database"));

    // A schema that fails leaves no file behind.
    const QString broken = dir.filePath(QStringLiteral("broken.sql"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("create table FenLei(;");
    }
    const QString failed = dir.filePath(QStringLiteral("failed.db"));
    EXPECT_NE(QProcess::execute(tool, {broken, failed}), 0);
    EXPECT_FALSE(QFileInfo::exists(failed));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(DatabaseTest, CascadesRemoveWhatACategoryNodeOrItemHolds)
{
    addCategory("C1", "数学");
    addCategory("C2", "语文");
    addNode("N1", "-1", "C1", "第一章");
    addNode("N1a", "N1", "C1", "第一节");
    addNode("N2", "-1", "C2", "古诗");
    addItem("T1", "N1", "a");
    addItem("T2", "N1a", "b");
    addItem("T3", "N2", "c");
    addPicture("P1", "T1", 0, "x");
    addPicture("P2", "T2", 0, "y");
    addPicture("P3", "T3", 0, "z");

    // An item deleted by the list's statement takes its pictures along.
    connection.ExecSQL(FormatSQL(QStringLiteral("Delete from TiMu where TiMuID in (%s)"), {SqlKeyList{{"T1"}}}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TuPian where TiMuID = 'T1'")).toInt(), 0);

    // A category deleted the program's way: its nodes by one statement, then its row.
    connection.ExecSQL(FormatSQL(QStringLiteral("Delete from JieGou where FenLeiID = %s"), {"C1"}));
    connection.ExecSQL(QStringLiteral("delete from FenLei where FenLeiID = 'C1'"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(MuLuID) from JieGou")).toString(), QStringLiteral("N2"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(TiMuID) from TiMu")).toString(), QStringLiteral("T3"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(TuPianID) from TuPian")).toString(), QStringLiteral("P3"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(FenLeiID) from FenLei")).toString(), QStringLiteral("C2"));

    // Rows that would hang from nothing are refused.
    EXPECT_THROW(addItem("T9", "no-such-node", "x"), EDatabaseError);
    EXPECT_THROW(addPicture("P9", "no-such-item", 0, "x"), EDatabaseError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TuPian")).toInt(), 1);
}

TEST_F(DatabaseTest, QuotedTextsGoInAndComeBackUnchanged)
{
    addCategory("C", "c");
    addNode("N", "-1", "C", "n");
    const QStringList titles = {
        QStringLiteral("It's \"quoted\" 'twice''"),
        QStringLiteral("二次函数的'图像'与性质（一）"),
        QStringLiteral("100% %s %D"),
        QStringLiteral("x'); drop table TiMu; --"),
        QString(),
    };
    int n = 0;
    for (const QString &title : titles) {
        const QString id = QStringLiteral("T%1'").arg(n++);
        addItem(id, "N", title);
        TUniQuery query;
        query.setConnection(&connection);
        query.setSQL(FormatSQL(QStringLiteral("select * from TiMu where TiMuID = %s"), {id}));
        query.Open();
        ASSERT_EQ(query.RecordCount(), 1) << title.toStdString();
        EXPECT_EQ(query.FieldByName(QStringLiteral("Topic")).AsString(), title);
        EXPECT_EQ(query.FieldByName(QStringLiteral("TiMuID")).AsString(), id);
    }

    // The update template keeps the node and the date.
    connection.ExecSQL(FormatSQL(QStringLiteral("update TiMu set Level_TiMu=%D,Topic=%s,Keywords=%s,NeiRong=%s "
                                                "where TiMuID=%s"),
                                 {-3, titles[0], titles[1], titles[2], QStringLiteral("T1'")}));
    TUniQuery query;
    query.setConnection(&connection);
    query.setSQL(QStringLiteral("select * from TiMu where TiMuID = 'T1'''"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("level_TiMu")).AsInteger(), -3);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Keywords")).AsString(), titles[1]);
    EXPECT_EQ(query.FieldByName(QStringLiteral("NeiRong")).AsString(), titles[2]);
    EXPECT_EQ(query.FieldByName(QStringLiteral("MuLuID")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("RiQi")).AsString(), QStringLiteral("2013-03-07"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TiMu")).toInt(), titles.size());
}

TEST(SqlTemplates, ValuesAreFilledInByKind)
{
    EXPECT_EQ(FormatSQL(QStringLiteral("select * from TiMu where MuLuID = %s"), {"a'b"}),
              QStringLiteral("select * from TiMu where MuLuID = 'a''b'"));
    EXPECT_EQ(FormatSQL(QStringLiteral("select * from TiMu where MuLuID in (%s)"), {SqlKeyList{{"a", "b'c"}}}),
              QStringLiteral("select * from TiMu where MuLuID in ('a','b''c')"));
    EXPECT_EQ(FormatSQL(QStringLiteral("in (%s)"), {SqlKeyList{}}), QStringLiteral("in ()"));
    EXPECT_EQ(FormatSQL(QStringLiteral("set Level_TiMu=%D, x=%s, '100%%'"), {-12, ""}),
              QStringLiteral("set Level_TiMu=-12, x='', '100%'"));
    EXPECT_EQ(QuotedList({"k1", "k2"}), QStringLiteral("'k1','k2'"));
    // A NUL would end the statement's text inside the literal.
    const QString nul(QChar(0));
    EXPECT_EQ(FormatSQL(QStringLiteral("x=%s"), {QStringLiteral("a") + nul + QStringLiteral("'b") + nul}),
              QStringLiteral("x='a''b'"));
    EXPECT_EQ(QuotedList({nul + QStringLiteral("k")}), QStringLiteral("'k'"));

    // Faults of the calling code.
    EXPECT_THROW(FormatSQL(QStringLiteral("%s %s"), {"a"}), std::invalid_argument);
    EXPECT_THROW(FormatSQL(QStringLiteral("%s"), {"a", "b"}), std::invalid_argument);
    EXPECT_THROW(FormatSQL(QStringLiteral("%D"), {"1; drop table TiMu"}), std::invalid_argument);
    EXPECT_THROW(FormatSQL(QStringLiteral("%s"), {5}), std::invalid_argument);
}

TEST_F(DatabaseTest, OneStatementAtATimeAndNothingRunsWhenMoreAreGiven)
{
    addCategory("C", "c");
    EXPECT_THROW(connection.ExecSQL(QStringLiteral("delete from FenLei; delete from JiHua")), EDatabaseError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FenLei")).toInt(), 1);
    // A closing semicolon and comments are no second statement.
    EXPECT_EQ(connection.ExecSQL(QStringLiteral("VACUUM;")), 0);
    EXPECT_EQ(connection.ExecSQL(QStringLiteral("delete from FenLei; -- all of them\n")), 1);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    addCategory("C", "c");
    try {
        Transaction transaction(&connection);
        connection.ExecSQL(QStringLiteral("update FenLei set MingCheng = 'changed'"));
        addCategory("C", "duplicate key fails");
        transaction.Commit();
    } catch (const EDatabaseError &) {
    }
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei")).toString(), QStringLiteral("c"));

    {
        Transaction transaction(&connection);
        connection.ExecSQL(QStringLiteral("update FenLei set MingCheng = 'kept'"));
        transaction.Commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("select MingCheng from FenLei")).toString(), QStringLiteral("kept"));
}
