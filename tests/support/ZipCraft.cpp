#include "ZipCraft.h"

#include "platform/ZipArchive.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ZipCraft {

namespace {

quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

qsizetype nth(const QByteArray &zip, const QByteArray &signature, int index)
{
    qsizetype at = -1;
    for (int i = 0; i <= index; ++i) {
        at = zip.indexOf(signature, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

} // namespace

QByteArray archive(const Entries &entries, bool deflated)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("a.zip"));
    {
        ZipWriter writer(fileName);
        for (const auto &[name, bytes] : entries)
            writer.addBytes(name, bytes, deflated ? ZipWriter::Compression::Deflated : ZipWriter::Compression::Stored);
        writer.commit();
    }
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

qsizetype localHeader(const QByteArray &zip, int index)
{
    return nth(zip, QByteArray("PK\x03\x04", 4), index);
}

qsizetype centralRecord(const QByteArray &zip, int index)
{
    return nth(zip, QByteArray("PK\x01\x02", 4), index);
}

void renameEntry(QByteArray &zip, int index, const QByteArray &name)
{
    const qsizetype local = localHeader(zip, index);
    const qsizetype central = centralRecord(zip, index);
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    ASSERT_EQ(u16(zip, local + 26), name.size());
    ASSERT_EQ(u16(zip, central + 28), name.size());
    zip.replace(local + 30, name.size(), name);
    zip.replace(central + 46, name.size(), name);
}

void setDeclaredSize(QByteArray &zip, int index, quint32 size)
{
    const qsizetype local = localHeader(zip, index);
    const qsizetype central = centralRecord(zip, index);
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    put32(zip, local + 22, size);
    put32(zip, central + 24, size);
}

void flipDataByte(QByteArray &zip, int index)
{
    const qsizetype local = localHeader(zip, index);
    ASSERT_GE(local, 0);
    const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
    const quint32 compressed = quint32(quint8(zip[local + 18])) | (quint32(quint8(zip[local + 19])) << 8)
                               | (quint32(quint8(zip[local + 20])) << 16) | (quint32(quint8(zip[local + 21])) << 24);
    ASSERT_GT(compressed, 2u);
    zip[data + compressed / 2] = char(zip[data + compressed / 2] ^ 0x5a);
}

} // namespace ZipCraft
