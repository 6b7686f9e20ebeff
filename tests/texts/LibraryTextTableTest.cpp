#include "TableExtract.h"

#include "texts/LibraryTextTable.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const LibraryTextEntry &row(int entry)
{
    return chineseTextTable()[entry - 1];
}

QString label(int entry)
{
    return QStringLiteral("entry %1").arg(entry);
}

} // namespace

TEST(LibraryTextTable, ExtractReadsCompletely)
{
    const TableExtract &x = TableExtract::load();
    EXPECT_TRUE(x.errors.isEmpty()) << x.errors.toStdString();
    EXPECT_EQ(x.entries.size(), 1381);
    EXPECT_EQ(x.doubleQuoted.size(), 26);
    EXPECT_EQ(x.duplicates.size(), 9);
    EXPECT_EQ(x.emptyEntries.size(), 14);
    EXPECT_EQ(x.otherTexts.size(), 2);
    EXPECT_EQ(x.samples.size(), 27);
    EXPECT_EQ(x.products.size(), 14);
}

// Every entry in its place, of its product, for its library text, with its mark.
TEST(LibraryTextTable, EntriesMatchTheList)
{
    const TableExtract &x = TableExtract::load();
    ASSERT_EQ(chineseTextTable().size(), size_t(1381));
    ASSERT_EQ(x.entries.size(), 1381);
    for (const TableExtract::Entry &e : x.entries) {
        SCOPED_TRACE(label(e.entry).toStdString());
        const LibraryTextEntry &t = row(e.entry);
        ASSERT_EQ(t.entry, e.entry);
        EXPECT_EQ(textProductName(t.product), e.product);
        if (e.named) {
            ASSERT_NE(t.name, nullptr);
            EXPECT_EQ(QString::fromLatin1(t.name), e.value);
        } else {
            EXPECT_EQ(t.englishText(), e.value);
        }
        EXPECT_EQ(t.keepsEnglish(), e.mark == QLatin1Char('='));
        EXPECT_EQ(t.earlier != 0, e.mark == QLatin1Char('+'));
        // Only the empty texts are set to what they were.
        if (!t.keepsEnglish() && !t.englishText().isEmpty()) {
            EXPECT_NE(t.newText(), t.englishText());
        }
    }
}

TEST(LibraryTextTable, DoubleQuotedEnglishValues)
{
    const TableExtract &x = TableExtract::load();
    for (auto it = x.doubleQuoted.cbegin(); it != x.doubleQuoted.cend(); ++it) {
        SCOPED_TRACE(label(it.key()).toStdString());
        const LibraryTextEntry &t = row(it.key());
        ASSERT_NE(t.name, nullptr);
        EXPECT_EQ(QString::fromLatin1(t.name), it.value().first);
        EXPECT_EQ(t.englishText(), it.value().second);
        EXPECT_TRUE(t.englishText().contains(QLatin1Char('"')));
    }
}

// The later entry names the earlier one as its text, and carries the text in force.
TEST(LibraryTextTable, RepeatedTextsPointBackAndQuotedTextsMatch)
{
    const TableExtract &x = TableExtract::load();
    for (const TableExtract::Duplicate &d : x.duplicates) {
        SCOPED_TRACE(label(d.later).toStdString());
        const LibraryTextEntry &first = row(d.first);
        const LibraryTextEntry &later = row(d.later);
        EXPECT_EQ(first.earlier, 0);
        EXPECT_EQ(later.earlier, d.first);
        EXPECT_EQ(later.record(), first.record());
        EXPECT_EQ(first.englishText(), d.english);
        EXPECT_EQ(later.englishText(), d.english);
        EXPECT_EQ(QString::fromLatin1(first.name), d.name);
        EXPECT_EQ(QString::fromLatin1(later.name), d.name);
        EXPECT_EQ(first.keepsEnglish(), d.firstKept);
        EXPECT_EQ(later.keepsEnglish(), d.laterKept);
        if (!d.firstKept) {
            EXPECT_EQ(first.newText(), d.firstText);
        }
        if (!d.laterKept) {
            EXPECT_EQ(later.newText(), d.laterText);
        }
    }
}

TEST(LibraryTextTable, QuotedTextsByteForByte)
{
    const TableExtract &x = TableExtract::load();
    for (const TableExtract::Sample &s : x.samples) {
        SCOPED_TRACE(label(s.entry).toStdString());
        const LibraryTextEntry &t = row(s.entry);
        EXPECT_EQ(textProductName(t.product), s.product);
        EXPECT_EQ(t.englishText(), s.english);
        EXPECT_EQ(t.newText().toUtf8(), s.text.toUtf8());
    }
    for (auto it = x.otherTexts.cbegin(); it != x.otherTexts.cend(); ++it) {
        SCOPED_TRACE(label(it.key()).toStdString());
        EXPECT_EQ(row(it.key()).newText().toUtf8(), it.value().toUtf8());
    }
    // Quoted in the running text rather than in a list.
    EXPECT_EQ(row(18).newText(), QStringLiteral("真"));
    EXPECT_EQ(row(218).newText(), QStringLiteral("是"));
    EXPECT_EQ(row(293).newText(), QStringLiteral("不合规定的量词 '%s'"));
    EXPECT_EQ(row(718).newText(), QStringLiteral("\""));
    // The zoom preview sample is ours to choose, but neither Chinese nor the library's.
    EXPECT_NE(row(925).newText(), row(925).englishText());
    EXPECT_FALSE(row(925).newText().contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
}

TEST(LibraryTextTable, EmptyTextsAreTheListedOnes)
{
    const TableExtract &x = TableExtract::load();
    QList<int> empty;
    for (const LibraryTextEntry &t : chineseTextTable()) {
        if (t.newText().isEmpty())
            empty += t.entry;
    }
    EXPECT_EQ(empty, x.emptyEntries);
    for (int entry : x.emptyEntries)
        EXPECT_TRUE(row(entry).englishText().isEmpty()) << entry;
}

TEST(LibraryTextTable, CountsPerProductAndInAll)
{
    const TableExtract &x = TableExtract::load();
    ASSERT_FALSE(x.products.isEmpty());
    for (const TableExtract::Product &p : x.products) {
        SCOPED_TRACE(p.name.toStdString());
        const bool all = p.name == QLatin1String("All");
        QList<int> positions;
        QSet<quint16> records;
        for (const LibraryTextEntry &t : chineseTextTable()) {
            if (all || textProductName(t.product) == p.name) {
                positions += t.entry;
                records.insert(t.record().value);
            }
        }
        QList<int> expected;
        for (const auto &[from, to] : p.ranges) {
            for (int n = from; n <= to; ++n)
                expected += n;
        }
        EXPECT_EQ(positions, expected);
        EXPECT_EQ(positions.size(), p.entries);
        EXPECT_EQ(records.size(), p.distinct);
    }
}

TEST(LibraryTextTable, ClassesOfEntries)
{
    int kept = 0;
    int repeated = 0;
    int named = 0;
    QHash<quint16, const LibraryTextEntry *> inForce;
    for (const LibraryTextEntry &t : chineseTextTable()) {
        kept += t.keepsEnglish();
        repeated += t.earlier != 0;
        inForce.insert(t.record().value, &t);
    }
    for (const TableExtract::Entry &e : TableExtract::load().entries)
        named += e.named;
    int stayEnglish = 0;
    for (const LibraryTextEntry *t : std::as_const(inForce))
        stayEnglish += t->keepsEnglish();
    EXPECT_EQ(kept, 155);
    EXPECT_EQ(repeated, 9);
    EXPECT_EQ(named, 46);
    EXPECT_EQ(inForce.size(), 1372);
    EXPECT_EQ(stayEnglish, 153);
}

TEST(LibraryTextTable, RecordLookup)
{
    EXPECT_EQ(libraryTextRecord(TextId{0}), nullptr);
    EXPECT_EQ(libraryTextRecord(TextId{1369}), nullptr);
    EXPECT_EQ(libraryTextRecord(TextId{1306}), nullptr); // a later entry is no text of its own
    ASSERT_NE(libraryTextRecord(TextId{766}), nullptr);
    EXPECT_EQ(libraryTextRecord(TextId{766})->englishText(), QStringLiteral("Page Set&up..."));
    ASSERT_NE(libraryTextRecord(TextId{1368}), nullptr);
    EXPECT_EQ(libraryTextRecord(TextId{1368})->englishText(), QStringLiteral("Collapse All"));
}
