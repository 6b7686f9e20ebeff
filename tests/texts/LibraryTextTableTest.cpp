#include "TableExtract.h"

#include "texts/LibraryTextTable.h"

#include <QRegularExpression>
#include <QSet>

#include <iterator>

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
    ASSERT_EQ(x.entries.size(), 1381);
    int named = 0;
    int doubleQuoted = 0;
    int repeated = 0;
    int empty = 0;
    int written = 0;
    for (int i = 0; i < x.entries.size(); ++i) {
        const TableExtract::Entry &e = x.entries[i];
        EXPECT_EQ(e.entry, i + 1);
        named += !e.name.isEmpty();
        doubleQuoted += e.english && e.english->contains(QLatin1Char('"'));
        repeated += e.earlier != 0;
        empty += e.newText && e.newText->isEmpty();
        written += e.newText && !e.newText->isEmpty();
    }
    EXPECT_EQ(named, 64);
    EXPECT_EQ(doubleQuoted, 26);
    EXPECT_EQ(repeated, 9);
    EXPECT_EQ(empty, 14);
    EXPECT_EQ(written, 45);
    EXPECT_EQ(x.products().size(), 14);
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
        if (!e.name.isEmpty()) {
            ASSERT_NE(t.name, nullptr);
            EXPECT_EQ(QString::fromLatin1(t.name), e.name);
        }
        if (e.english) {
            EXPECT_EQ(t.englishText(), *e.english);
        }
        // A row without either would check nothing of its library text.
        EXPECT_TRUE(!e.name.isEmpty() || e.english);
        EXPECT_EQ(t.keepsEnglish(), e.kept);
        EXPECT_EQ(t.earlier, e.earlier);
        // Only the empty texts are set to what they were.
        if (!t.keepsEnglish() && !t.englishText().isEmpty()) {
            EXPECT_NE(t.newText(), t.englishText());
        }
    }
}

TEST(LibraryTextTable, DoubleQuotedEnglishValues)
{
    for (const TableExtract::Entry &e : TableExtract::load().entries) {
        if (!e.english || !e.english->contains(QLatin1Char('"')))
            continue;
        SCOPED_TRACE(label(e.entry).toStdString());
        const LibraryTextEntry &t = row(e.entry);
        ASSERT_FALSE(e.name.isEmpty());
        ASSERT_NE(t.name, nullptr);
        EXPECT_EQ(QString::fromLatin1(t.name), e.name);
        EXPECT_EQ(t.englishText(), *e.english);
        EXPECT_TRUE(t.englishText().contains(QLatin1Char('"')));
    }
}

// The later entry names the earlier one as its text, and carries the text in force.
TEST(LibraryTextTable, RepeatedTextsPointBackAndQuotedTextsMatch)
{
    const TableExtract &x = TableExtract::load();
    for (const TableExtract::Entry &d : x.entries) {
        if (d.earlier == 0)
            continue;
        SCOPED_TRACE(label(d.entry).toStdString());
        ASSERT_GT(d.earlier, 0);
        ASSERT_LT(d.earlier, d.entry);
        const TableExtract::Entry &listedFirst = x.entries[d.earlier - 1];
        const LibraryTextEntry &first = row(d.earlier);
        const LibraryTextEntry &later = row(d.entry);
        EXPECT_EQ(first.earlier, 0);
        EXPECT_EQ(later.earlier, d.earlier);
        EXPECT_EQ(later.record(), first.record());
        ASSERT_TRUE(d.english && listedFirst.english);
        EXPECT_EQ(*listedFirst.english, *d.english);
        EXPECT_EQ(first.englishText(), *d.english);
        EXPECT_EQ(later.englishText(), *d.english);
        EXPECT_EQ(listedFirst.name, d.name);
        EXPECT_EQ(QString::fromLatin1(first.name), d.name);
        EXPECT_EQ(QString::fromLatin1(later.name), d.name);
        // Both texts are written: the first kept or quoted, the later one quoted.
        EXPECT_TRUE(listedFirst.kept || listedFirst.newText);
        EXPECT_FALSE(d.kept);
        EXPECT_TRUE(d.newText);
    }
}

TEST(LibraryTextTable, QuotedTextsByteForByte)
{
    for (const TableExtract::Entry &e : TableExtract::load().entries) {
        if (!e.newText)
            continue;
        SCOPED_TRACE(label(e.entry).toStdString());
        EXPECT_EQ(row(e.entry).newText().toUtf8(), e.newText->toUtf8());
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
    QList<int> listed;
    for (const TableExtract::Entry &e : x.entries) {
        if (e.newText && e.newText->isEmpty())
            listed += e.entry;
    }
    QList<int> empty;
    for (const LibraryTextEntry &t : chineseTextTable()) {
        if (t.newText().isEmpty())
            empty += t.entry;
    }
    EXPECT_EQ(empty, listed);
    for (int entry : listed)
        EXPECT_TRUE(row(entry).englishText().isEmpty()) << entry;
}

TEST(LibraryTextTable, CountsPerProductAndInAll)
{
    // Entries and distinct texts of each product, as the library groups them, in the order of their first
    // entry.
    const struct {
        const char *name;
        int entries;
        int distinct;
    } counts[] = {
        {"ExpressExport", 18, 18},          {"ExpressSpreadSheet", 1, 1},       {"ExpressLibrary", 22, 22},
        {"ExpressQuantumGrid", 34, 33},     {"cxGridPopupMenu", 23, 23},        {"ExpressPrinting System", 1085, 1081},
        {"ExpressDataFilter", 40, 40},      {"ExpressDataController", 12, 12},  {"ExpressFilterControl", 33, 33},
        {"ExpressEditors Library", 86, 86}, {"ExpressNavBar", 3, 3},            {"ExpressBars", 6, 6},
        {"ExpressPivotGrid", 18, 14},       {"All", 1381, 1372},
    };
    const QList<TableExtract::Product> products = TableExtract::load().products();
    ASSERT_EQ(products.size(), int(std::size(counts)));
    for (int i = 0; i < products.size(); ++i) {
        const TableExtract::Product &p = products[i];
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_EQ(p.name, QString::fromLatin1(counts[i].name));
        EXPECT_EQ(p.positions.size(), counts[i].entries);
        EXPECT_EQ(p.distinct, counts[i].distinct);
        const bool all = p.name == QLatin1String("All");
        QList<int> positions;
        QSet<quint16> records;
        for (const LibraryTextEntry &t : chineseTextTable()) {
            if (all || textProductName(t.product) == p.name) {
                positions += t.entry;
                records.insert(t.record().value);
            }
        }
        EXPECT_EQ(positions, p.positions);
        EXPECT_EQ(records.size(), p.distinct);
    }
}

TEST(LibraryTextTable, ClassesOfEntries)
{
    int kept = 0;
    int repeated = 0;
    QHash<quint16, const LibraryTextEntry *> inForce;
    for (const LibraryTextEntry &t : chineseTextTable()) {
        kept += t.keepsEnglish();
        repeated += t.earlier != 0;
        inForce.insert(t.record().value, &t);
    }
    int stayEnglish = 0;
    for (const LibraryTextEntry *t : std::as_const(inForce))
        stayEnglish += t->keepsEnglish();
    EXPECT_EQ(kept, 155);
    EXPECT_EQ(repeated, 9);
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
