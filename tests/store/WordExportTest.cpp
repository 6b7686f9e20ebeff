// The export of study items to a word-processor document, read back with our own package reader.

#include "DocxPackage.h"
#include "ItemDatabaseFixture.h"
#include "OfficeRendering.h"
#include "StoppedChild.h"
#include "TestFiles.h"

#include "platform/PictureCodec.h"
#include "platform/ZipArchive.h"
#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "store/WordExport.h"
#include "store/udmMain.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

namespace {

QByteArray Png(int width, int height, QColor color)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width / 3, height / 3, color);
    painter.end();
    return PictureCodec::encodePng(picture);
}

// Each paragraph as a reader sees it; a picture as "<picture N>", N counting the document's pictures.
QStringList Lines(const DocxPackage &package)
{
    QStringList lines;
    for (const auto &p : package.paragraphs) {
        if (!p.picture.isEmpty())
            lines.append(QStringLiteral("<picture %1>").arg(p.picture.section(QLatin1String("image"), -1).chopped(4)));
        else
            lines.append(p.text());
    }
    return lines;
}

class WordExportTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        addCategory(QStringLiteral("C1"), QStringLiteral("语文"));
        addNode(QStringLiteral("N1"), QStringLiteral("C1"), QStringLiteral("古诗"));
    }

    void setTexts(const QString &item, const QString &keywords, const QString &content)
    {
        RunSQL(FormatSQL(QStringLiteral("update TiMu set Keywords = %s, NeiRong = %s where TiMuID = %s"),
                         {keywords, content, item}));
    }

    QString target() const { return out.filePath(QStringLiteral("背诵内容.docx")); }

    QTemporaryDir out;
};

} // namespace

TEST_F(WordExportTest, TheDocumentHoldsEachItemInItsOrder)
{
    const QByteArray red = Png(300, 200, Qt::red);
    const QByteArray blue = Png(120, 640, Qt::blue);
    const QByteArray green = Png(50, 50, Qt::green);

    addItem(QStringLiteral("T1"), QStringLiteral("N1"), QStringLiteral("静夜思 <李白> & \"杜甫\""));
    setTexts(QStringLiteral("T1"), QStringLiteral("唐诗; 五言\n李白"), QStringLiteral("床前明月光，\r\n疑是地上霜。\n\n举头望明月\t低头思故乡"));
    addPicture(QStringLiteral("P1b"), QStringLiteral("T1"), 2, blue);
    addPicture(QStringLiteral("P1a"), QStringLiteral("T1"), 1, red);
    addItem(QStringLiteral("T2"), QStringLiteral("N1"), QString()); // nothing in it
    addItem(QStringLiteral("T3"), QStringLiteral("N1"), QString()); // pictures only
    addPicture(QStringLiteral("P3"), QStringLiteral("T3"), 0, green);
    addItem(QStringLiteral("T4"), QStringLiteral("N1"), QStringLiteral("损坏的图片"));
    addPicture(QStringLiteral("P4a"), QStringLiteral("T4"), 0, "not a picture at all, but long enough to look like one");
    addPicture(QStringLiteral("P4b"), QStringLiteral("T4"), 1, red.left(red.size() / 2)); // cut short: head intact
    addPicture(QStringLiteral("P4c"), QStringLiteral("T4"), 2, QByteArray());
    RunSQL(QStringLiteral("insert into TuPian(TuPianID, TiMuID, Pos, Pic) values('P4d', 'T4', 3, NULL)"));

    const QStringList keys = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                              QStringLiteral("gone"), QStringLiteral("T4")};
    const QStringList before = FilesUnder(home.path());
    QList<double> shares;
    WriteItemsDocument(*dmMain->conMain, keys, target(), [&](double share) { shares.append(share); });

    const DocxPackage package = DocxPackage::read(target());
    EXPECT_TRUE(package.problems.isEmpty()) << package.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Lines(package), (QStringList{
        QStringLiteral("背诵内容"),
        QStringLiteral("第1题：静夜思 <李白> & \"杜甫\""), QStringLiteral("关键字：唐诗; 五言"), QStringLiteral("李白"),
        QStringLiteral("内容：床前明月光，"), QStringLiteral("疑是地上霜。"), QString(), QStringLiteral("举头望明月\t低头思故乡"),
        QStringLiteral("<picture 1>"), QString(), QStringLiteral("<picture 2>"), QString(), QString(),
        QStringLiteral("第2题"), QString(),
        QStringLiteral("第3题"), QStringLiteral("<picture 3>"), QString(), QString(),
        QStringLiteral("第4题"), QString(),
        // The picture cut short keeps a good head: it goes in as it is stored, for the word processor to show
        // what it can. The others are no PNG files at all.
        QStringLiteral("第5题：损坏的图片"), QStringLiteral("【图片无法显示】"), QString(), QStringLiteral("<picture 4>"), QString(),
        // The document ends with its last line: empty ones there would only start an empty page.
        QStringLiteral("【图片无法显示】"), QString(), QStringLiteral("【图片无法显示】"),
    }));
    // Pictures keep their stored bytes, in the order of their positions.
    EXPECT_EQ(package.bytes.value(QStringLiteral("word/media/image1.png")), red);
    EXPECT_EQ(package.bytes.value(QStringLiteral("word/media/image2.png")), blue);
    EXPECT_EQ(package.bytes.value(QStringLiteral("word/media/image3.png")), green);
    EXPECT_EQ(package.bytes.value(QStringLiteral("word/media/image4.png")), red.left(red.size() / 2));

    // The title is the only centred paragraph and the only one in 黑体 18, its mark included; every other
    // line is in the document's normal text, 宋体 10.5.
    for (int i = 0; i < package.paragraphs.size(); ++i) {
        const auto &p = package.paragraphs[i];
        EXPECT_EQ(p.centred, i == 0) << i;
        for (const auto &run : p.runs) {
            EXPECT_EQ(run.font == QStringLiteral("黑体") && run.halfPoints == 36, i == 0) << i;
            if (i > 0) {
                EXPECT_TRUE(run.font.isEmpty() && run.halfPoints == 0 && run.color.isEmpty()) << i;
            }
        }
        EXPECT_EQ(p.markFont == QStringLiteral("黑体") && p.markHalfPoints == 36, i == 0) << i;
        // Each item's head, and only that, stays on the page of what follows it.
        EXPECT_EQ(p.keepWithNext, p.text().startsWith(QStringLiteral("第"))) << i;
    }
    EXPECT_EQ(package.defaultFont, QStringLiteral("宋体"));
    EXPECT_EQ(package.defaultHalfPoints, 21);
    for (const char *side : {"top", "bottom", "left", "right"})
        EXPECT_EQ(package.pageMargins.value(QLatin1String(side)), QStringLiteral("800"));
    EXPECT_EQ(package.footerFields, QStringList{QStringLiteral("PAGE")});

    // No picture passed through a file; the bar went forward to its end.
    EXPECT_EQ(FilesUnder(home.path()), before);
    ASSERT_FALSE(shares.isEmpty());
    EXPECT_TRUE(std::is_sorted(shares.cbegin(), shares.cend()));
    EXPECT_DOUBLE_EQ(shares.last(), 1.0);
}

// The document as the office suite lays it out on its pages: no item's head ends a page while its picture
// starts the next one, and no page is left with nothing on it but its number, also when the last picture
// fills its page to the end.
TEST_F(WordExportTest, OnTheOfficeSuitesPagesHeadsStayWithTheirPicturesAndNoPageIsEmpty)
{
    if (!OfficeRendering::Installed())
        GTEST_SKIP() << "no office suite or PDF tools installed";
    // Each picture in one colour of its own, to be found on the rendered pages. A picture 700 pixels high
    // takes most of a page: after one item, the next item's head fits on the page and its picture does not.
    const QColor colours[] = {QColor(220, 0, 0), QColor(0, 150, 0), QColor(0, 0, 220), QColor(200, 0, 200),
                              QColor(0, 170, 170)};
    QStringList keys;
    for (int i = 0; i < 5; ++i) {
        const QString key = QStringLiteral("T%1").arg(i + 1);
        addItem(key, QStringLiteral("N1"), QStringLiteral("题目%1").arg(i + 1));
        // The last one is higher than a page: scaled down, it fills its page.
        QImage picture(500, i == 4 ? 2400 : 700, QImage::Format_RGB32);
        picture.fill(colours[i]);
        addPicture(QStringLiteral("P%1").arg(i + 1), key, 0, PictureCodec::encodePng(picture));
        keys.append(key);
    }
    WriteItemsDocument(*dmMain->conMain, keys, target());

    QString error;
    const QString pdf = OfficeRendering::ToPdf(target(), out.path(), &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    QStringList texts = OfficeRendering::PageTexts(pdf);
    const QList<QImage> pages = OfficeRendering::PagePictures(pdf, 20);
    ASSERT_EQ(texts.size(), pages.size());
    // The PDF reader puts blanks between Chinese and digits; compared without them.
    for (QString &text : texts)
        text.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto showsColour = [](const QImage &page, const QColor &colour) {
        int near = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor pixel = page.pixelColor(x, y);
                near += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                            + std::abs(pixel.blue() - colour.blue()) < 60;
            }
        return near > 100;
    };

    for (int i = 0; i < 5; ++i) {
        QList<int> headPages, picturePages;
        for (int p = 0; p < pages.size(); ++p) {
            if (texts[p].contains(QStringLiteral("第%1题：题目%1").arg(i + 1)))
                headPages.append(p + 1);
            if (showsColour(pages[p], colours[i]))
                picturePages.append(p + 1);
        }
        EXPECT_EQ(headPages.size(), 1) << "item " << i + 1;
        EXPECT_EQ(headPages, picturePages) << "item " << i + 1;
    }
    for (int p = 0; p < pages.size(); ++p) {
        QString content = texts[p];
        content.remove(QRegularExpression(QStringLiteral("%1$").arg(p + 1)));
        const bool picture = std::any_of(std::begin(colours), std::end(colours),
                                         [&](const QColor &colour) { return showsColour(pages[p], colour); });
        EXPECT_TRUE(!content.isEmpty() || picture) << "page " << p + 1 << " of " << pages.size() << " is empty";
    }
}

TEST_F(WordExportTest, AFailureMidWriteLeavesNoDocument)
{
    const QByteArray picture = Png(200, 200, Qt::darkGreen);
    for (int i = 1; i <= 3; ++i) {
        const QString item = QStringLiteral("T%1").arg(i);
        addItem(item, QStringLiteral("N1"), item);
        addPicture(QStringLiteral("P%1").arg(i), item, 0, picture);
    }
    const QStringList keys = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")};

    // The pictures vanish from the database while the document is being written.
    bool pulled = false;
    try {
        WriteItemsDocument(*dmMain->conMain, keys, target(), [&](double share) {
            if (share > 0.1 && !pulled) {
                pulled = true;
                RunSQL(QStringLiteral("delete from TuPian"));
            }
        });
        ADD_FAILURE() << "the export succeeded";
    } catch (const ZipError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("导出时图片已不在数据库中。"));
    }
    EXPECT_TRUE(pulled);
    EXPECT_TRUE(QDir(out.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // A folder that does not exist: refused, nothing written.
    const QString nowhere = out.filePath(QStringLiteral("missing/背诵内容.docx"));
    EXPECT_THROW(WriteItemsDocument(*dmMain->conMain, keys, nowhere), ZipError);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// Enough picture bytes for the second reader: both connections read, and every picture still lands in its
// place with its bytes.
TEST_F(WordExportTest, ManyLargePicturesKeepTheirOrderWithTwoReaders)
{
    // Noise does not compress: each picture is about 1 MB.
    QList<QByteArray> pool;
    QRandomGenerator random(21);
    for (int i = 0; i < 4; ++i) {
        QImage noise(600 + i, 600, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = random.generate();
        }
        pool.append(PictureCodec::encodePng(noise));
    }
    QStringList keys;
    QList<QByteArray> expected;
    qint64 total = 0;
    for (int item = 0; total < SecondReaderFrom + 4 * 1024 * 1024; ++item) {
        const QString key = QStringLiteral("T%1").arg(item);
        addItem(key, QStringLiteral("N1"), key);
        keys.append(key);
        // Stored in the reverse of their positions.
        const QByteArray &first = pool[item % 4];
        const QByteArray &second = pool[(item + 1 + item / 4) % 4];
        addPicture(key + QStringLiteral("b"), key, 2, second);
        addPicture(key + QStringLiteral("a"), key, 1, first);
        expected << first << second;
        total += first.size() + second.size();
    }

    WriteItemsDocument(*dmMain->conMain, keys, target());

    const DocxPackage package = DocxPackage::read(target());
    EXPECT_TRUE(package.problems.isEmpty()) << package.problems.join(QLatin1Char('\n')).toStdString();
    int pictures = 0;
    for (const auto &p : package.paragraphs) {
        if (p.picture.isEmpty())
            continue;
        ++pictures;
        ASSERT_EQ(p.picture, QStringLiteral("word/media/image%1.png").arg(pictures));
        ASSERT_TRUE(package.bytes.value(p.picture) == expected[pictures - 1]) << pictures;
    }
    EXPECT_EQ(pictures, expected.size());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{QFileInfo(target()).fileName()});
}

TEST(WordExportName, ANewNameEachTime)
{
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString first = NewExportFileName();
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = NewExportFileName();
    qputenv("HOME", saved);
    EXPECT_TRUE(first.endsWith(QLatin1String(".docx")));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("背诵内容-")));
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
}

// An export stopped by force leaves its temporary files beside the document; the next export into that
// folder clears them away, and nothing that only looks like them: a whole document under such a name, a
// file of another kind. A database that another program holds is told in the program's words.
TEST_F(WordExportTest, AnExportClearsWhatAStoppedOneLeftInItsFolder)
{
    QImage noise(1200, 900, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width());
    const QByteArray picture = PictureCodec::encodePng(noise);
    QStringList keys;
    for (int i = 0; i < 6; ++i) {
        keys.append(QStringLiteral("T%1").arg(i));
        addItem(keys.last(), QStringLiteral("N1"), keys.last());
        addPicture(QStringLiteral("P%1").arg(i), keys.last(), 0, picture);
    }
    const bool stopped = StoppedInChild([&] {
        WriteItemsDocument(*dmMain->conMain, keys, target(), [](double share) {
            if (share > 0.5)
                ::raise(SIGKILL);
        });
    });
    ASSERT_TRUE(stopped) << "the export was not stopped";
    ASSERT_GE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the stopped export left nothing to clear";

    const QString other = out.filePath(QStringLiteral("其他.docx"));
    WriteItemsDocument(*dmMain->conMain, {keys.first()}, other);
    const QByteArray whole = FileBytes(other);
    WriteFileBytes(out.filePath(QStringLiteral("其他.docx.backup")), whole);
    WriteFileBytes(out.filePath(QStringLiteral("notes.docx.document-Ab12Cd")), "notes of the learner's own");

    WriteItemsDocument(*dmMain->conMain, keys, target());
    QStringList expected = {QStringLiteral("其他.docx"), QStringLiteral("其他.docx.backup"),
                            QStringLiteral("notes.docx.document-Ab12Cd"), QFileInfo(target()).fileName()};
    expected.sort();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(FileBytes(out.filePath(QStringLiteral("其他.docx.backup"))), whole);
    EXPECT_TRUE(DocxPackage::read(target()).problems.isEmpty());

    TUniConnection holder;
    useItemDatabaseCipher(holder);
    holder.setDatabase(dmMain->conMain->Database());
    holder.ExecSQL(QStringLiteral("begin exclusive"));
    try {
        WriteItemsDocument(*dmMain->conMain, keys, out.filePath(QStringLiteral("locked.docx")));
        ADD_FAILURE() << "exported from a database held elsewhere";
    } catch (const std::exception &e) {
        EXPECT_EQ(messageOf(e), QStringLiteral("数据库正被占用，请稍后再试。"));
    }
}
