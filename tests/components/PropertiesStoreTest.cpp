/*
 * Tests `PropertiesStore` against an ini-style file. Integer and boolean properties, registered
 * with getter and setter lambdas, are written under their sections and read back into the captured
 * variables, while other sections and comments stay as they were. A folder in the file's place
 * makes `StoreTo` throw `IniWriteError` and leaves `RestoreFrom` without effect. A file that
 * cannot be read is replaced by the store's own layout alone.
 */
#include "components/widgets/PropertiesStore.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PropertiesStore, WritesItsPropertiesAndKeepsTheRestOfTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("propStoreMain"));
    // The existing Width=10 under [grid] must be overwritten, while the comment and [Other] are
    // kept.
    WriteFileBytes(file, "; kept\n[Other]\nKey=value\n[grid]\nWidth=10\n");
    int width = 120;
    bool checked = true;
    PropertiesStore store;
    store.setStorageName(file);
    // The lambdas capture by reference: `StoreTo` reads `width` when it runs, and `RestoreFrom`
    // writes into it.
    store.AddInteger(QStringLiteral("grid"), QStringLiteral("Width"), [&] { return width; }, [&](int v) { width = v; });
    store.AddBoolean(QStringLiteral("box"), QStringLiteral("EditValue"), [&] { return checked; }, [&](bool v) { checked = v; });
    store.StoreTo();
    const QByteArray written = FileBytes(file);
    EXPECT_TRUE(written.contains("; kept\n[Other]\nKey=value\n"));
    EXPECT_TRUE(written.contains("[grid]\nWidth=120\n"));
    // A true boolean is written as 1.
    EXPECT_TRUE(written.contains("[box]\nEditValue=1\n"));

    // Clearing both values means only `RestoreFrom` can bring back 120 and true.
    width = 0;
    checked = false;
    store.RestoreFrom();
    EXPECT_EQ(width, 120);
    EXPECT_TRUE(checked);
}

TEST(PropertiesStore, AStorageThatCannotBeWrittenRaisesAndChangesNothing)
{
    QTemporaryDir dir;
    // A folder in the file's place.
    const QString file = dir.filePath(QStringLiteral("propStoreMain"));
    ASSERT_TRUE(QDir().mkdir(file));
    int width = 50;
    PropertiesStore store;
    store.setStorageName(file);
    store.AddInteger(QStringLiteral("grid"), QStringLiteral("Width"), [&] { return width; }, [&](int v) { width = v; });
    store.RestoreFrom();
    // Reading from a folder leaves the property at its old value.
    EXPECT_EQ(width, 50);
    EXPECT_THROW(store.StoreTo(), IniWriteError);
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST(PropertiesStore, AFileThatCannotBeReadIsWrittenAnewWithTheLayout)
{
    // `sizeof binary - 1` drops only the literal's terminating NUL; `fromRawData` with that length
    // keeps the embedded NUL bytes.
    static const char binary[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe garbage";
    const QByteArray contents[] = {
        QByteArray::fromRawData(binary, sizeof binary - 1),
        // UTF-8 with one damaged byte.
        "[grid]\nWidth=10\n; \xE5\xAE\xBD\nBad=\xFF\n",
    };
    for (const QByteArray &content : contents) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("propStoreMain"));
        WriteFileBytes(file, content);
        int width = 120;
        PropertiesStore store;
        store.setStorageName(file);
        store.AddInteger(QStringLiteral("grid"), QStringLiteral("Width"), [&] { return width; }, [&](int v) { width = v; });
        ASSERT_NO_THROW(store.StoreTo());
        // Nothing of the old content remains, not even the [grid] Width=10 that the store owns.
        EXPECT_EQ(FileBytes(file), QByteArray("[grid]\nWidth=120\n"));
        width = 0;
        store.RestoreFrom();
        EXPECT_EQ(width, 120);
    }
}
