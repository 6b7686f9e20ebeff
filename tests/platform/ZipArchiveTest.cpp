#include "platform/ZipArchive.h"
#include "platform/codec/Deflater.h"

#include "TestFiles.h"
#include "ZipCraft.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Compression = ZipWriter::Compression;

QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray text(int size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "背诵内容 line of text 0123456789\n";
    return bytes.left(size);
}

ZipError::Kind kindOfReading(const QByteArray &zip, int index = 0)
{
    try {
        const ZipReader reader = ZipReader::fromBytes(zip);
        reader.read(index);
    } catch (const ZipError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "read without an error";
    return ZipError::Kind::Other;
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(ZipArchive, EntriesComeBackAsWrittenFromFileAndFromMemory)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QByteArray fileBytes = noise(300 * 1024, 7);
    WriteFileBytes(source, fileBytes);

    struct Case {
        QString name;
        QByteArray bytes;
        Compression compression;
    };
    const QList<Case> cases = {
        {QStringLiteral("empty.txt"), QByteArray(), Compression::Deflated},
        {QStringLiteral("目录/中文名.txt"), text(100 * 1024), Compression::Deflated},
        {QStringLiteral("media/image1.png"), noise(2 * 1024 * 1024 + 3, 1), Compression::Stored},
        {QStringLiteral("source.bin"), fileBytes, Compression::Deflated},
    };
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    {
        ZipWriter writer(archive);
        writer.setDeflateLevel(1);
        writer.addBytes(cases[0].name, cases[0].bytes, cases[0].compression);
        writer.addBytes(cases[1].name, cases[1].bytes, cases[1].compression);
        writer.addLazy(cases[2].name, cases[2].bytes.size(), [b = cases[2].bytes] { return b; }, cases[2].compression);
        writer.addFile(cases[3].name, source, cases[3].compression);
        writer.commit();
    }

    for (const bool fromMemory : {false, true}) {
        const ZipReader reader = fromMemory ? ZipReader::fromBytes(FileBytes(archive)) : ZipReader(archive);
        ASSERT_EQ(reader.count(), cases.size());
        for (int i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name.toStdString());
            const ZipReader::Entry e = reader.entry(i);
            EXPECT_EQ(e.name, cases[i].name);
            EXPECT_EQ(e.size, cases[i].bytes.size());
            if (!cases[i].bytes.isEmpty()) {
                EXPECT_EQ(e.stored, cases[i].compression == Compression::Stored);
            }
            EXPECT_EQ(reader.read(i), cases[i].bytes);
            EXPECT_EQ(reader.indexesOf(cases[i].name), QList<int>{i});

            QBuffer out;
            out.open(QIODevice::WriteOnly);
            qint64 lastDone = -1;
            reader.copyTo(i, out, [&](qint64 done, qint64 total) {
                EXPECT_GT(done, lastDone);
                EXPECT_EQ(total, cases[i].bytes.size());
                lastDone = done;
            });
            EXPECT_EQ(out.data(), cases[i].bytes);
        }
        EXPECT_TRUE(reader.indexesOf(QStringLiteral("missing")).isEmpty());
    }
    // Text deflates; noise stored stays its size.
    const ZipReader reader(archive);
    EXPECT_LT(reader.entry(1).compressedSize, reader.entry(1).size / 4);
    EXPECT_EQ(reader.entry(2).compressedSize, reader.entry(2).size);
}

// Deflated entries are compressed in bands of 1 MiB on several cores and joined into one stream, the same
// way for an entry deflated while it grows; a band that does not shrink goes into deflate's stored blocks,
// so an encrypted database costs a copy and grows by a few bytes a band. Any reader takes the result:
// libzip's, and unzip's own check where it is installed.
TEST(ZipArchive, LargeEntriesAreDeflatedInBandsThatEveryReaderTakes)
{
    QTemporaryDir dir;
    const QByteArray encrypted = noise(5 * 1024 * 1024 + 17, 3);
    const QByteArray mixed = text(2 * 1024 * 1024 + 5) + noise(1024 * 1024, 4) + text(700 * 1024);
    const QString database = dir.filePath(QStringLiteral("database.db"));
    WriteFileBytes(database, encrypted);
    // A part deflated while it grows, in pieces of every size, as the document writer makes its text.
    const QString streamed = dir.filePath(QStringLiteral("streamed.deflate"));
    QByteArray grown;
    QFile out(streamed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    StreamingDeflate deflate(1, [&out](const QByteArray &bytes) { out.write(bytes); });
    for (int piece = 0; grown.size() < 3 * 1024 * 1024; ++piece) {
        const QByteArray more = piece % 50 == 7 ? noise(300 * 1024, piece) : text(1 + piece * 37 % 5000);
        grown += more;
        deflate.append(more);
    }
    deflate.finish();
    out.close();

    const QString archive = dir.filePath(QStringLiteral("bands.zip"));
    {
        ZipWriter writer(archive);
        writer.setDeflateLevel(1);
        writer.addFile(QStringLiteral("database.db"), database, Compression::Deflated);
        writer.addBytes(QStringLiteral("mixed.txt"), mixed, Compression::Deflated);
        writer.addBytes(QStringLiteral("band.txt"), text(1024 * 1024), Compression::Deflated);
        writer.addDeflatedFile(QStringLiteral("streamed.txt"), streamed, deflate.size(), deflate.crc());
        writer.commit();
    }
    const ZipReader reader(archive);
    const QByteArray expected[] = {encrypted, mixed, text(1024 * 1024), grown};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(reader.entry(i).stored);
        EXPECT_EQ(reader.read(i), expected[i]);
    }
    EXPECT_LE(reader.entry(0).compressedSize, encrypted.size() + encrypted.size() / 1000);
    EXPECT_LT(reader.entry(1).compressedSize, mixed.size() / 2);

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QProcess check;
    check.start(unzip, {QStringLiteral("-t"), archive});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

TEST(ZipArchive, LazyEntriesAreLoadedOneAtATimeOnlyWhileWritten)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("lazy.zip"));
    QStringList log;
    {
        ZipWriter writer(archive);
        for (int i = 0; i < 3; ++i) {
            const QByteArray bytes = noise(64 * 1024, quint32(i));
            writer.addLazy(QStringLiteral("p%1").arg(i), bytes.size(), [&log, bytes, i] {
                log.append(QStringLiteral("load %1").arg(i));
                return bytes;
            }, Compression::Stored);
        }
        EXPECT_TRUE(log.isEmpty()) << "loaded before the archive is written";
        double lastShare = -1;
        int reports = 0;
        writer.setProgress([&](double share) {
            EXPECT_GE(share, lastShare);
            lastShare = share;
            ++reports;
        });
        writer.commit();
        EXPECT_GT(reports, 0);
        EXPECT_DOUBLE_EQ(lastShare, 1.0);
    }
    EXPECT_EQ(log, (QStringList{"load 0", "load 1", "load 2"}));
    EXPECT_EQ(ZipReader(archive).read(2), noise(64 * 1024, 2));
}

TEST(ZipArchive, AFailedOrAbandonedWriteLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("keep.zip"));
    const QByteArray old = ZipCraft::archive({{QStringLiteral("old.txt"), "the old archive"}});
    WriteFileBytes(target, old);

    struct Case {
        const char *what;
        std::function<QByteArray()> load;
        qint64 declared;
        QString message; // expected in the error, empty when the writer is dropped without commit
    };
    const QList<Case> cases = {
        {"a loader that raises", []() -> QByteArray { throw std::runtime_error("图片读取失败"); }, 10,
         QStringLiteral("图片读取失败")},
        {"a loader whose bytes are not the declared size", [] { return QByteArray(5, 'x'); }, 10,
         QStringLiteral("大小")},
        {"dropped without commit", [] { return QByteArray(10, 'x'); }, 10, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            ZipWriter writer(target);
            writer.addBytes(QStringLiteral("first.txt"), "first", Compression::Deflated);
            writer.addLazy(QStringLiteral("second.bin"), c.declared, c.load, Compression::Stored);
            if (!c.message.isEmpty()) {
                try {
                    writer.commit();
                    ADD_FAILURE() << "commit succeeded";
                } catch (const ZipError &e) {
                    EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
                }
            }
        }
        EXPECT_EQ(FileBytes(target), old);
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("keep.zip")}) << "a temporary file was left";
    }
}

TEST(ZipArchive, DamagedAndCraftedArchivesRaiseInsteadOfGivingWrongBytes)
{
    const QByteArray payload = text(200 * 1024);
    const QByteArray good = ZipCraft::archive({{QStringLiteral("a.db"), payload}, {QStringLiteral("b.db"), "short"}});
    ASSERT_EQ(ZipReader::fromBytes(good).read(0), payload);

    struct Case {
        const char *what;
        std::function<void(QByteArray &)> craft;
        ZipError::Kind kind;
    };
    const QList<Case> cases = {
        {"not a ZIP file", [](QByteArray &z) { z = "SQLite format 3" + QByteArray(2000, '\0'); }, ZipError::Kind::NotAnArchive},
        {"cut short", [](QByteArray &z) { z.truncate(z.size() / 2); }, ZipError::Kind::NotAnArchive},
        {"a flipped byte in the compressed data", [](QByteArray &z) { ZipCraft::flipDataByte(z, 0); }, ZipError::Kind::Damaged},
        {"declared size larger than the data", [&](QByteArray &z) { ZipCraft::setDeclaredSize(z, 0, quint32(payload.size() + 4096)); },
         ZipError::Kind::Damaged},
        {"declared size smaller than the data", [](QByteArray &z) { ZipCraft::setDeclaredSize(z, 0, 1000); }, ZipError::Kind::Damaged},
        {"two entries of one name", [](QByteArray &z) { ZipCraft::renameEntry(z, 1, "a.db"); }, ZipError::Kind::Damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray zip = good;
        c.craft(zip);
        EXPECT_EQ(kindOfReading(zip), c.kind);
    }
}

TEST(ZipArchive, ReadingStopsAtTheLimitAndAFullDiskIsNamed)
{
    const QByteArray zip = ZipCraft::archive({{QStringLiteral("big"), text(100 * 1024)}});
    const ZipReader reader = ZipReader::fromBytes(zip);
    try {
        reader.read(0, 1024);
        ADD_FAILURE() << "read past the limit";
    } catch (const ZipError &e) {
        EXPECT_EQ(e.kind(), ZipError::Kind::Damaged);
    }
    EXPECT_THROW(reader.read(1), ZipError);

    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full";
    try {
        reader.copyTo(0, full);
        ADD_FAILURE() << "wrote to a full disk";
    } catch (const ZipError &e) {
        EXPECT_EQ(e.kind(), ZipError::Kind::NoSpace);
        EXPECT_EQ(e.message(), QStringLiteral("磁盘空间不足"));
    }
}
