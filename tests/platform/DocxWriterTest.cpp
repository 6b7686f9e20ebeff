#include "platform/DocxWriter.h"

#include "platform/PictureCodec.h"
#include "platform/ProgIdRegistry.h"
#include "platform/ZipArchive.h"

#include "DocxPackage.h"
#include "TestFiles.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr qint64 EmuPerPixel = 9525;
// A4 less two margins of 40 points, in EMU.
constexpr qint64 TextWidth40 = (11906 - 1600) * 635;

QByteArray png(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width / 2, height / 2), colour);
    p.end();
    return PictureCodec::encodePng(image);
}

DocxWriter::Font font(const QString &family, double size, QColor colour = QColor())
{
    DocxWriter::Font f;
    f.family = family;
    f.pointSize = size;
    f.color = colour;
    return f;
}

} // namespace

TEST(DocxWriter, IsRegisteredAsTheWordProcessor)
{
    EXPECT_TRUE(ProgIdRegistry::isInstalled(QString::fromLatin1(DocxWriter::progId())));
}

TEST(DocxWriter, PackageFollowsThePackagingRules)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.docx"));
    const QByteArray first = png(40, 30);
    const QByteArray second = png(3000, 500, Qt::red);
    DocxWriter writer(file);
    writer.setTitle(QStringLiteral("背诵内容 & <notes>"));
    writer.setMargins(40);
    writer.addParagraph(QStringLiteral("背诵内容"), font(QStringLiteral("黑体"), 18), DocxWriter::Alignment::Centre);
    ASSERT_TRUE(writer.addPicture(first));
    writer.addEmptyParagraph();
    ASSERT_TRUE(writer.addPicture(second.left(40), second.size(), [second] { return second; }));
    writer.commit();

    const DocxPackage package = DocxPackage::read(file);
    EXPECT_TRUE(package.problems.isEmpty()) << package.problems.join(QLatin1Char('\n')).toStdString();
    for (const char *part : {"word/document.xml", "word/styles.xml", "word/numbering.xml", "word/footer1.xml",
                             "word/settings.xml", "docProps/core.xml", "docProps/app.xml", "_rels/.rels"})
        EXPECT_TRUE(package.parts.contains(QLatin1String(part))) << part;

    // Pictures as they were given, stored without compression, each in a paragraph of its own.
    ASSERT_EQ(package.paragraphs.size(), 4);
    EXPECT_EQ(package.paragraphs[1].picture, QStringLiteral("word/media/image1.png"));
    EXPECT_EQ(package.paragraphs[3].picture, QStringLiteral("word/media/image2.png"));
    EXPECT_EQ(package.bytes.value(QStringLiteral("word/media/image1.png")), first);
    EXPECT_EQ(package.bytes.value(QStringLiteral("word/media/image2.png")), second);
    EXPECT_TRUE(package.stored.value(QStringLiteral("word/media/image2.png")));

    // Margins of 40 points, page numbers in the footer of every page, the first one too.
    for (const char *side : {"top", "bottom", "left", "right"})
        EXPECT_EQ(package.pageMargins.value(QLatin1String(side)), QStringLiteral("800")) << side;
    EXPECT_FALSE(package.titlePage);
    EXPECT_EQ(package.footerFields, QStringList{QStringLiteral("PAGE")});

    // The header style carries no border lines.
    const QByteArray styles = package.bytes.value(QStringLiteral("word/styles.xml"));
    const qsizetype header = styles.indexOf("w:styleId=\"Header\"");
    ASSERT_GE(header, 0);
    const QByteArray headerStyle = styles.mid(header, styles.indexOf("</w:style>", header) - header);
    for (const char *side : {"top", "left", "bottom", "right"})
        EXPECT_TRUE(headerStyle.contains(QByteArray("<w:") + side + " w:val=\"none\"")) << side;
    EXPECT_TRUE(package.bytes.value(QStringLiteral("docProps/core.xml")).contains("背诵内容 &amp; &lt;notes&gt;"));
}

TEST(DocxWriter, TextKeepsItsCharactersFontsAndLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("text.docx"));
    DocxWriter writer(file);
    writer.addParagraph(QStringLiteral("标题"), font(QStringLiteral("黑体"), 18), DocxWriter::Alignment::Centre);
    writer.addParagraph({{QStringLiteral("关键字："), font(QStringLiteral("黑体"), 12, Qt::red)},
                         {QStringLiteral("a<b & c>\"d\" 'e'"), font(QStringLiteral("宋体"), 10.5)}});
    writer.addParagraph(QString::fromUtf16(u"bell\u0007 nul") + QChar(0) + QStringLiteral(" ok") + QChar(0xFFFE)
                            + QChar(0xD800) + QString::fromUtf16(u" end \U0001F600"),
                        {});
    writer.addParagraph(QStringLiteral("one\ttwo\r\nthree\rfour\nfive"), {});
    writer.addEmptyParagraph();
    writer.commit();

    const DocxPackage package = DocxPackage::read(file);
    EXPECT_TRUE(package.problems.isEmpty()) << package.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(package.texts(), (QStringList{QStringLiteral("标题"), QStringLiteral("关键字：a<b & c>\"d\" 'e'"),
                                            QString::fromUtf16(u"bell nul ok end \U0001F600"),
                                            QStringLiteral("one\ttwo\nthree\nfour\nfive"), QString()}));
    const auto &title = package.paragraphs[0];
    EXPECT_TRUE(title.centred);
    EXPECT_EQ(title.runs[0].font, QStringLiteral("黑体"));
    EXPECT_EQ(title.runs[0].halfPoints, 36);
    // A paragraph's mark is in the font of its last run.
    EXPECT_EQ(title.markFont, QStringLiteral("黑体"));
    EXPECT_EQ(title.markHalfPoints, 36);
    const auto &label = package.paragraphs[1];
    EXPECT_EQ(label.markFont, QStringLiteral("宋体"));
    EXPECT_EQ(label.markHalfPoints, 21);
    EXPECT_FALSE(label.centred);
    EXPECT_EQ(label.runs[0].color, QStringLiteral("FF0000"));
    EXPECT_EQ(label.runs[0].halfPoints, 24);
    EXPECT_EQ(label.runs[1].font, QStringLiteral("宋体"));
    EXPECT_EQ(label.runs[1].halfPoints, 21);
    EXPECT_TRUE(label.runs[1].color.isEmpty());
}

TEST(DocxWriter, PicturesShowAtTheirSizeOrScaledDownToTheTextArea)
{
    struct Case {
        int width, height;
        qint64 cx, cy;
    };
    const qint64 maxHeight = (16838 - 1600 - 600) * 635;
    const QList<Case> cases = {
        {200, 100, 200 * EmuPerPixel, 100 * EmuPerPixel},                 // small: as it is, never enlarged
        {2000, 500, TextWidth40, qint64(TextWidth40 / 4.0)},               // wide: to the text width
        {300, 8000, qint64(maxHeight * 300.0 / 8000), maxHeight},          // tall: to the text height
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pictures.docx"));
    DocxWriter writer(file);
    writer.setMargins(40);
    for (const Case &c : cases)
        ASSERT_TRUE(writer.addPicture(png(c.width, c.height)));
    writer.commit();
    const DocxPackage package = DocxPackage::read(file);
    ASSERT_EQ(package.paragraphs.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(package.paragraphs[i].cx, cases[i].cx, 2);
        EXPECT_NEAR(package.paragraphs[i].cy, cases[i].cy, 2);
    }
}

TEST(DocxWriter, OnlyAWellFormedPngHeaderIsAccepted)
{
    const QByteArray good = png(321, 123);
    ASSERT_EQ(DocxWriter::pngSize(good.left(33)), QSize(321, 123));

    auto patched = [&](int at, char value) {
        QByteArray b = good;
        b[at] = value;
        return b;
    };
    auto withSize = [&](quint32 w) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[16 + i] = char(w >> (24 - 8 * i));
        return b;
    };
    const struct {
        const char *what;
        QByteArray head;
    } bad[] = {
        {"empty", QByteArray()},
        {"cut inside the header", good.left(32)},
        {"not a PNG", QByteArray("GIF89a") + QByteArray(40, '\0')},
        {"a JPEG", QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(40, '\0')},
        {"broken signature", patched(1, 'Q')},
        {"first chunk not IHDR", patched(12, 'i')},
        {"header checksum wrong", patched(20, char(good[20] ^ 1))},
    };
    for (const auto &c : bad)
        EXPECT_TRUE(DocxWriter::pngSize(c.head).isEmpty()) << c.what;
    // A width of zero or past 2^31 - 1 is refused even with a matching checksum: no real picture has it.
    EXPECT_TRUE(DocxWriter::pngSize(withSize(0)).isEmpty());

    QTemporaryDir dir;
    DocxWriter writer(dir.filePath(QStringLiteral("x.docx")));
    EXPECT_FALSE(writer.addPicture(QByteArray("not a picture")));
}

TEST(DocxWriter, AFailureWhileWritingLeavesNoDocument)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("failed.docx"));
    const QByteArray picture = png(50, 50);
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        if (existed)
            WriteFileBytes(file, "an older document");
        DocxWriter writer(file);
        writer.addParagraph(QStringLiteral("第1题"), {});
        ASSERT_TRUE(writer.addPicture(picture));
        ASSERT_TRUE(writer.addPicture(picture.left(33), picture.size(), []() -> QByteArray {
            throw std::runtime_error("数据库已断开");
        }));
        try {
            writer.commit();
            ADD_FAILURE() << "commit succeeded";
        } catch (const ZipError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("数据库已断开"));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  existed ? QStringList{QStringLiteral("failed.docx")} : QStringList());
        if (existed) {
            EXPECT_EQ(FileBytes(file), QByteArray("an older document"));
        }
    }
}

// The pictures are loaded on the committing thread while another thread writes them, a few behind. A failure
// on either side stops both: nothing waits for ever, and nothing is left behind.
TEST(DocxWriter, AFailureOnEitherSideStopsBothAndLeavesNothing)
{
    const QByteArray picture = png(60, 40);
    constexpr int Pictures = 12;
    enum class Failure { LoaderRaises, WrongSize, ProgressRaises };
    const struct {
        const char *what;
        Failure failure;
        int at; // the picture, from 0
    } cases[] = {
        {"the first loader raises", Failure::LoaderRaises, 0},
        {"a later loader raises", Failure::LoaderRaises, 9},
        {"a picture comes back with another size", Failure::WrongSize, 2},
        {"the last picture comes back with another size", Failure::WrongSize, Pictures - 1},
        {"the progress function raises", Failure::ProgressRaises, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("failed.docx"));
        DocxWriter writer(file);
        int loaded = 0;
        for (int i = 0; i < Pictures; ++i) {
            ASSERT_TRUE(writer.addPicture(picture.left(33), picture.size(), [&, i]() -> QByteArray {
                ++loaded;
                if (i == c.at && c.failure == Failure::LoaderRaises)
                    throw std::runtime_error("读取失败");
                if (i == c.at && c.failure == Failure::WrongSize)
                    return picture + "tail";
                return picture;
            }));
        }
        int reports = 0;
        writer.setProgress([&](double) {
            if (c.failure == Failure::ProgressRaises && ++reports == c.at)
                throw std::logic_error("取消");
        });
        try {
            writer.commit();
            ADD_FAILURE() << "commit succeeded";
        } catch (const ZipError &e) {
            EXPECT_NE(c.failure, Failure::ProgressRaises);
            EXPECT_EQ(e.message(), c.failure == Failure::LoaderRaises ? QStringLiteral("读取失败")
                                                                       : QStringLiteral("内容的大小在写入时改变了"));
        } catch (const std::logic_error &) {
            EXPECT_EQ(c.failure, Failure::ProgressRaises);
        }
        // No loader is called after the one that raised.
        if (c.failure == Failure::LoaderRaises) {
            EXPECT_EQ(loaded, c.at + 1);
        }
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST(DocxWriter, XmlSafeRemovesOnlyWhatXmlCannotHold)
{
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"plain 中文", u"plain 中文"},
        {u"tab\t lf\n cr\r", u"tab\t lf\n cr\r"},
        {std::u16string(u"a\0b", 3), u"ab"},
        {u"\u0001\u001f\u007f", u"\u007f"},
        {u"\uFFFE\uFFFF\uFFFD", u"\uFFFD"},
        {std::u16string(u"lone ") + char16_t(0xD800) + u" high, lone " + char16_t(0xDC00) + u" low", u"lone  high, lone  low"},
        {std::u16string(u"swapped ") + char16_t(0xDC00) + char16_t(0xD800), u"swapped "},
        {u"pair \U0001F600", u"pair \U0001F600"},
    };
    // Not fromUtf16(): it would read a leading U+FFFE as a byte order mark.
    auto qs = [](const std::u16string &s) { return QString(reinterpret_cast<const QChar *>(s.data()), qsizetype(s.size())); };
    for (const auto &c : cases)
        EXPECT_EQ(DocxWriter::xmlSafe(qs(c.in)), qs(c.out)) << qs(c.in).toStdString();
}

// An independent reader: the office suite converts the document to PDF without complaint, and the PDF has
// the text, the pictures and a page number on every page. Runs only where the suite is installed.
TEST(DocxWriter, AnOfficeSuiteOpensTheDocument)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (soffice.isEmpty() || pdftotext.isEmpty() || pdfimages.isEmpty())
        GTEST_SKIP() << "no office suite or PDF tools installed";

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("open.docx"));
    {
        DocxWriter writer(file);
        writer.setMargins(40);
        writer.addParagraph(QStringLiteral("背诵内容"), font(QStringLiteral("黑体"), 18), DocxWriter::Alignment::Centre);
        for (int i = 1; i <= 3; ++i) {
            writer.addParagraph(QStringLiteral("第%1题：<题目> & 标题").arg(i), {});
            ASSERT_TRUE(writer.addPicture(png(600, 900, Qt::blue)));
            writer.addEmptyParagraph();
        }
        writer.commit();
    }
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    convert.setEnvironment(QProcess::systemEnvironment() << QStringLiteral("HOME=") + dir.path());
    convert.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
                            QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), file});
    ASSERT_TRUE(convert.waitForFinished(120000)) << "the office suite did not finish";
    const QString pdf = dir.filePath(QStringLiteral("open.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << convert.readAllStandardError().toStdString();

    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // The PDF reader puts spaces between Chinese and digits; compared without blanks.
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QString packed = out;
    packed.remove(QLatin1Char(' '));
    EXPECT_TRUE(packed.contains(QStringLiteral("背诵内容"))) << out.toStdString();
    EXPECT_TRUE(packed.contains(QStringLiteral("第3题：<题目>&标题"))) << out.toStdString();
    // Three pictures of 900 pixels do not fit on one page: the page numbers 1 and 2 show.
    const QStringList pages = out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].trimmed().endsWith(QString::number(i + 1))) << pages[i].toStdString();

    QProcess images;
    images.start(pdfimages, {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).count(QStringLiteral(" image ")), 3);
}
