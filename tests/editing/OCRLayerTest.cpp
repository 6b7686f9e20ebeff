// The recognition layer and the dialog's conversation with it, on real Tesseract with Debian's data.

#include "OcrFixture.h"

#include "editing/uOCR.h"
#include "platform/ProgIdRegistry.h"
#include "platform/ocr/OcrDocument.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrPicture.h"
#include "store/uWinPublic.h"

#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

namespace {

using Status = TfrmOCR::Outcome::Status;

class OcrFailureReset : public ::testing::Test
{
protected:
    void TearDown() override { OcrEngine::resetTestingFailures(); }
};

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Points the engines at another data folder for the life of the object, with the engines ended.
class DataFolder
{
public:
    explicit DataFolder(const QString &path)
        : m_hadPrevious(qEnvironmentVariableIsSet("TESSDATA_PREFIX"))
        , m_previous(qgetenv("TESSDATA_PREFIX"))
    {
        OcrEngine::endAll();
        qputenv("TESSDATA_PREFIX", path.toUtf8());
    }
    ~DataFolder()
    {
        OcrEngine::endAll();
        if (m_hadPrevious)
            qputenv("TESSDATA_PREFIX", m_previous);
        else
            qunsetenv("TESSDATA_PREFIX");
    }

private:
    bool m_hadPrevious;
    QByteArray m_previous;
};

} // namespace

TEST(OCRJoinWordsByLine, OneLinePerLineIdWithoutSeparators)
{
    struct Case {
        const char *name;
        QList<OcrWord> words;
        QString expected;
    };
    const QList<Case> cases = {
        {"nothing", {}, QString()},
        {"one line", {{"学", 0}, {"习", 0}, {"abc", 0}}, QStringLiteral("学习abc")},
        {"two lines", {{"ab", 0}, {"c", 0}, {"d", 1}, {"e", 1}}, QStringLiteral("abc\r\nde")},
        {"every change of id starts a line", {{"a", 0}, {"b", 2}, {"c", 1}, {"d", 1}},
         QStringLiteral("a\r\nb\r\ncd")},
        // The current line starts at 0, so a first word on another line starts with a break.
        {"first word not on line 0", {{"a", 1}, {"b", 1}}, QStringLiteral("\r\nab")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmOCR::JoinWordsByLine(c.words), c.expected) << c.name;
}

TEST(OCRPicture, EnlargesThreeTimesWithinThePixelCap)
{
    struct Case {
        QSize size;
        double factor;
    };
    const QList<Case> cases = {
        {{1000, 200}, 3.0},
        {{1920, 1080}, 3.0},                                   // 18.7 Mpx enlarged: within the cap
        {{2560, 1440}, std::sqrt(24e6 / (2560.0 * 1440.0))},   // would be 33 Mpx: less than three times
        {{10000, 10000}, 1.0},                                 // never shrunk
        {{0, 0}, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(OcrPicture::enlargeFactor(c.size), c.factor, 1e-9) << c.size.width() << "x" << c.size.height();

    QImage small(40, 10, QImage::Format_ARGB32);
    small.fill(Qt::white);
    const QImage big = OcrPicture::enlarge(small);
    EXPECT_EQ(big.size(), QSize(120, 30));
    EXPECT_EQ(big.format(), QImage::Format_RGB32);
    EXPECT_TRUE(OcrPicture::enlarge(QImage()).isNull());
}

TEST(OCRFixture, FixturesMatchTheirRendering)
{
    // The stored pictures are what the renderer makes; a changed renderer or font shows here first.
    for (const QString &name : {QStringLiteral("chinese"), QStringLiteral("english")}) {
        const QImage stored = OcrFixture::load(name);
        ASSERT_FALSE(stored.isNull()) << name.toStdString();
        const QStringList lines = OcrFixture::expectedLines(name);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(stored.size(), OcrFixture::render(lines).size());
    }
}

// Rewrites the stored fixtures; run by hand with --gtest_also_run_disabled_tests after changing them.
TEST(OCRFixture, DISABLED_Write)
{
    const QList<std::pair<QString, QStringList>> fixtures = {
        {QStringLiteral("chinese"), OcrFixture::chineseLines()},
        {QStringLiteral("english"), OcrFixture::englishLines()},
    };
    for (const auto &[name, lines] : fixtures) {
        ASSERT_TRUE(OcrFixture::render(lines).save(OcrFixture::dataPath(name + QStringLiteral(".png"))));
        QFile text(OcrFixture::dataPath(name + QStringLiteral(".txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
}

TEST(OCRRecognition, ChineseFixtureIsReadInBothTextForms)
{
    const QImage page = OcrPicture::enlarge(OcrFixture::load(QStringLiteral("chinese")));
    const QString expected = joined(OcrFixture::expectedLines(QStringLiteral("chinese")));
    ASSERT_FALSE(page.isNull());

    const TfrmOCR::Outcome kept = TfrmOCR::OCR_Chinese(page, true);
    ASSERT_EQ(kept.status, Status::Text);
    const double keptAccuracy = OcrFixture::characterAccuracy(expected, kept.text);
    RecordProperty("keep_format_accuracy", QString::number(keptAccuracy * 100, 'f', 2).toStdString());
    std::printf("Chinese fixture, keep format: %.2f%% of %lld characters right\n", keptAccuracy * 100,
                static_cast<long long>(OcrFixture::withoutSpaces(expected).size()));
    EXPECT_GE(keptAccuracy, 0.95) << kept.text.toStdString();
    // One line per line of the picture, words joined without spaces.
    EXPECT_EQ(kept.text.split(QStringLiteral("\r\n")).size(), OcrFixture::chineseLines().size());
    EXPECT_FALSE(kept.text.contains(QRegularExpression(QStringLiteral("\\p{Han}[ \\t]+\\p{Han}"))));

    const TfrmOCR::Outcome plain = TfrmOCR::OCR_Chinese(page, false);
    ASSERT_EQ(plain.status, Status::Text);
    const double plainAccuracy = OcrFixture::characterAccuracy(expected, plain.text);
    std::printf("Chinese fixture, page text: %.2f%% right\n", plainAccuracy * 100);
    EXPECT_GE(plainAccuracy, 0.95) << plain.text.toStdString();
    EXPECT_FALSE(plain.text.endsWith(QLatin1Char('\n')));
}

TEST(OCRRecognition, EnglishFixtureIsReadAndKeepFormatChangesNothing)
{
    const QImage page = OcrPicture::enlarge(OcrFixture::load(QStringLiteral("english")));
    const QString expected = joined(OcrFixture::expectedLines(QStringLiteral("english")));

    const TfrmOCR::Outcome plain = TfrmOCR::OCR_English(page, false);
    ASSERT_EQ(plain.status, Status::Text);
    const double accuracy = OcrFixture::characterAccuracy(expected, plain.text);
    std::printf("English fixture: %.2f%% right\n", accuracy * 100);
    EXPECT_GE(accuracy, 0.95) << plain.text.toStdString();
    // English keeps the spaces between words.
    EXPECT_TRUE(plain.text.contains(QStringLiteral("quick brown fox")));

    const TfrmOCR::Outcome kept = TfrmOCR::OCR_English(page, true);
    EXPECT_EQ(kept.status, Status::Text);
    EXPECT_EQ(kept.text, plain.text);
}

TEST(OCRRecognition, PicturesWithoutTextFail)
{
    QImage blank(600, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage black(300, 90, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage speck(1, 1, QImage::Format_RGB32);
    speck.fill(Qt::gray);
    const QList<std::pair<const char *, QImage>> pictures = {
        {"white page", blank}, {"black page", black}, {"one pixel", speck}, {"no picture", QImage()}};
    for (const auto &[name, picture] : pictures) {
        EXPECT_EQ(TfrmOCR::OCR_Chinese(picture, true).status, Status::Failed) << name;
        EXPECT_EQ(TfrmOCR::OCR_Chinese(picture, false).status, Status::Failed) << name;
        EXPECT_EQ(TfrmOCR::OCR_English(picture, false).status, Status::Failed) << name;
    }
}

TEST(OCRRecognition, EachLanguageStartsOnceAndIsReused)
{
    const QImage page = OcrPicture::enlarge(OcrFixture::render({QStringLiteral("学习123")}));
    const std::shared_ptr<OcrEngine> chinese = OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese);
    const std::shared_ptr<OcrEngine> english = OcrEngine::forLanguage(OcrLanguage::English);
    ASSERT_TRUE(chinese && english);
    const int chineseStarts = OcrEngine::startCount(OcrLanguage::SimplifiedChinese);
    const int englishStarts = OcrEngine::startCount(OcrLanguage::English);
    for (int i = 0; i < 3; ++i) {
        TfrmOCR::OCR_Chinese(page, true);
        TfrmOCR::OCR_English(page, false);
        EXPECT_TRUE(OcrEngine::isInstalled());
    }
    EXPECT_EQ(OcrEngine::startCount(OcrLanguage::SimplifiedChinese), chineseStarts);
    EXPECT_EQ(OcrEngine::startCount(OcrLanguage::English), englishStarts);
    EXPECT_EQ(OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese), chinese);
    EXPECT_EQ(OcrEngine::forLanguage(OcrLanguage::English), english);
}

TEST(OCRRecognition, WithoutItsDataTheEngineDoesNotStart)
{
    // A machine without the language data: the real start fails, nothing is cached, and the engine
    // starts as soon as the data is there again.
    OcrEngine::endAll();
    const QByteArray previous = qgetenv("TESSDATA_PREFIX");
    const bool hadPrevious = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
    QTemporaryDir empty;
    qputenv("TESSDATA_PREFIX", empty.path().toUtf8());
    EXPECT_EQ(OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese), nullptr);
    EXPECT_FALSE(IsProgIDInstalled(QStringLiteral("MODI.Document")));
    EXPECT_EQ(TfrmOCR::OCR_English(OcrFixture::render({QStringLiteral("Study")}), false).status, Status::EngineMissing);
    if (hadPrevious)
        qputenv("TESSDATA_PREFIX", previous);
    else
        qunsetenv("TESSDATA_PREFIX");
    EXPECT_NE(OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese), nullptr);
    EXPECT_TRUE(IsProgIDInstalled(QStringLiteral("MODI.Document")));
}

TEST_F(OcrFailureReset, MissingEngineOrLanguageIsNotInstalled)
{
    const QString progId = QStringLiteral("MODI.Document");
    EXPECT_TRUE(IsProgIDInstalled(progId));
    EXPECT_TRUE(ProgIdRegistry::isInstalled(QStringLiteral("modi.document")));

    const QImage page = OcrPicture::enlarge(OcrFixture::render({QStringLiteral("学习123")}));
    struct Case {
        const char *name;
        bool engine;
        std::optional<OcrLanguage> missing;
        Status chinese;
        Status english;
    };
    const QList<Case> cases = {
        {"no engine", true, std::nullopt, Status::EngineMissing, Status::EngineMissing},
        {"no Chinese data", false, OcrLanguage::SimplifiedChinese, Status::EngineMissing, Status::Text},
        {"no English data", false, OcrLanguage::English, Status::Text, Status::EngineMissing},
    };
    for (const Case &c : cases) {
        OcrEngine::resetTestingFailures();
        OcrEngine::setEngineFailureForTesting(c.engine);
        if (c.missing)
            OcrEngine::setLanguageMissingForTesting(*c.missing, true);
        EXPECT_FALSE(IsProgIDInstalled(progId)) << c.name;
        EXPECT_EQ(TfrmOCR::OCR_Chinese(page, true).status, c.chinese) << c.name;
        EXPECT_EQ(TfrmOCR::OCR_English(page, false).status, c.english) << c.name;
    }

    OcrEngine::resetTestingFailures();
    EXPECT_TRUE(IsProgIDInstalled(progId));
}

TEST(OCRRecognition, ColumnsAreReadOnceEachInReadingOrder)
{
    // The engine's instances read lines side by side; a line must come out once, after the lines
    // before it, however close its neighbours stand.
    const QStringList lines = OcrFixture::englishLines();
    const QImage column = OcrFixture::render(lines);
    QImage page(2 * column.width() + 60, column.height(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(0, 0, column);
        painter.drawImage(column.width() + 60, 0, column);
    }
    const TfrmOCR::Outcome read = TfrmOCR::OCR_English(OcrPicture::enlarge(page), false);
    ASSERT_EQ(read.status, Status::Text);
    const QStringList readLines = read.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(readLines.size(), 2 * lines.size()) << read.text.toStdString();
    const QStringList expected = lines + lines;
    EXPECT_GE(OcrFixture::characterAccuracy(joined(expected), joined(readLines)), 0.95) << read.text.toStdString();
}

TEST(OCRRecognition, ASlightlySkewedPageIsReadLineByLine)
{
    // Captures of scanned pages lean a little until the learner straightens them. The boxes of leaning
    // lines overlap their neighbours; a line cut out by its box then holds pieces of the lines above and
    // below, which must not come out as lines of their own. Long lines set close, as on a text book page.
    const QStringList short_ = OcrFixture::chineseLines();
    QStringList lines;
    for (int i = 0; i + 1 < short_.size(); i += 2)
        lines << short_.at(i) + short_.at(i + 1);
    for (const double angle : {0.0, 1.0, 2.0}) {
        QImage page(860, 24 + int(lines.size()) * 22, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(page.width() / 2.0, page.height() / 2.0);
            painter.rotate(angle);
            painter.translate(-page.width() / 2.0, -page.height() / 2.0);
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setPixelSize(15);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(12, 27 + i * 22, lines.at(i));
        }
        const TfrmOCR::Outcome read = TfrmOCR::OCR_Chinese(OcrPicture::enlarge(page), true);
        ASSERT_EQ(read.status, Status::Text) << angle;
        EXPECT_EQ(read.text.split(QStringLiteral("\r\n")).size(), lines.size()) << angle << "\n" << read.text.toStdString();
        EXPECT_GE(OcrFixture::characterAccuracy(lines.join(QString()), read.text), 0.95)
            << angle << "\n" << read.text.toStdString();
    }
}

TEST(OCRRecognition, TheInstallationCheckLooksAtTheDataAndStartsNoEngine)
{
    // The item editor asks before every dialog, on the window's thread: the answer comes from the data
    // files and what is known of them, never from starting an engine.
    const QString installed = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
    ASSERT_TRUE(QFileInfo::exists(installed + QStringLiteral("/chi_sim.traineddata")));
    QTemporaryDir folder;
    const auto link = [&](const char *model) {
        const QString name = QString::fromLatin1(model) + QStringLiteral(".traineddata");
        ASSERT_TRUE(QFile::link(installed + QLatin1Char('/') + name, folder.filePath(name)));
    };
    DataFolder data(folder.path());
    const int chineseStarts = OcrEngine::startCount(OcrLanguage::SimplifiedChinese);
    const int englishStarts = OcrEngine::startCount(OcrLanguage::English);

    EXPECT_FALSE(OcrEngine::isInstalled()) << "no data at all";
    link("eng");
    EXPECT_FALSE(OcrEngine::isInstalled()) << "English only";

    // Data that is there but cannot start: "installed" until the first start says otherwise, then not
    // installed without trying again, until the file is replaced.
    WriteFileBytes(folder.filePath(QStringLiteral("chi_sim.traineddata")), QByteArray(4096, 'x'));
    EXPECT_TRUE(OcrEngine::isInstalled());
    EXPECT_EQ(OcrEngine::startCount(OcrLanguage::SimplifiedChinese), chineseStarts);
    EXPECT_EQ(OcrEngine::startCount(OcrLanguage::English), englishStarts);
    const QImage page = OcrPicture::enlarge(OcrFixture::render({QStringLiteral("学习123")}));
    EXPECT_EQ(TfrmOCR::OCR_Chinese(page, true).status, Status::EngineMissing);
    EXPECT_EQ(OcrEngine::startCount(OcrLanguage::SimplifiedChinese), chineseStarts + 1);
    EXPECT_FALSE(OcrEngine::isInstalled());
    EXPECT_FALSE(IsProgIDInstalled(QStringLiteral("MODI.Document")));
    EXPECT_EQ(OcrEngine::startCount(OcrLanguage::SimplifiedChinese), chineseStarts + 1);

    QFile::remove(folder.filePath(QStringLiteral("chi_sim.traineddata")));
    link("chi_sim");
    EXPECT_TRUE(OcrEngine::isInstalled());
    EXPECT_EQ(TfrmOCR::OCR_Chinese(page, true).status, Status::Text);
    EXPECT_EQ(OcrEngine::startCount(OcrLanguage::English), englishStarts);
}

TEST(OCRRecognition, ChineseSentencesComeBackWithFullWidthPunctuation)
{
    const QStringList lines = {QStringLiteral("注意：单词abandon（放弃）是一个动词。"),
                               QStringLiteral("设函数f(x)=2x+3，求f(5)的值。")};
    const QImage page = OcrPicture::enlarge(OcrFixture::render(lines));
    for (const bool keepFormat : {true, false}) {
        const TfrmOCR::Outcome read = TfrmOCR::OCR_Chinese(page, keepFormat);
        ASSERT_EQ(read.status, Status::Text);
        const QString text = OcrFixture::withoutSpaces(read.text);
        EXPECT_TRUE(text.contains(QStringLiteral("注意：单词abandon（放弃）"))) << keepFormat << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("f(x)=2x+3，"))) << keepFormat << text.toStdString();
    }
    // English is read as it is.
    const TfrmOCR::Outcome english = TfrmOCR::OCR_English(
        OcrPicture::enlarge(OcrFixture::render({QStringLiteral("Note: cells (units), see page 3.")})), false);
    ASSERT_EQ(english.status, Status::Text);
    EXPECT_TRUE(english.text.contains(QStringLiteral("Note: cells (units), see page 3."))) << english.text.toStdString();
}

TEST(OCRRecognition, SpecksBetweenLinesMakeNoEmptyLines)
{
    // A screen capture of a textbook page: superscripts and "≥" leave specks that the engine reads as
    // words of blanks, between the formulas and an English line set further down.
    const QImage page = OcrPicture::enlarge(OcrFixture::load(QStringLiteral("formulas")));
    ASSERT_FALSE(page.isNull());
    const TfrmOCR::Outcome read = TfrmOCR::OCR_Chinese(page, true);
    ASSERT_EQ(read.status, Status::Text);
    const QStringList lines = read.text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 4) << read.text.toStdString();
    for (const QString &line : lines)
        EXPECT_FALSE(line.trimmed().isEmpty()) << read.text.toStdString();
}

TEST(OCRRecognition, SingleLinesAreReadAsOneLineInOrder)
{
    // Lines cut out of a screen as a learner cuts them, each read exactly by the tesseract command line.
    // Read as a page, the first came back as two lines in the wrong order, the second as nothing at all
    // ("选择区域过小,无法识别!"), the third in two lines with garbage, the last, whose first character
    // touches the left edge, without that character and with a line of garbage above.
    struct Case {
        const char *file;
        QString expected;
    };
    const QList<Case> cases = {
        {"line-noto-14", QStringLiteral("第二行文字的内容")},
        {"line-zenhei-14", QStringLiteral("第二行文字的内容")},
        {"line-zenhei-16", QStringLiteral("第二行文字的内容")},
        {"line-left-edge", QStringLiteral("第二行文字Secondline")},
        // On a gray ground the white margin drew a box around the line: a stroke more in 一 and 二.
        {"line-gray-ground", QStringLiteral("一年有十二个月")},
    };
    for (const Case &c : cases) {
        const QImage capture = OcrFixture::load(QString::fromLatin1(c.file));
        ASSERT_FALSE(capture.isNull()) << c.file;
        // As the dialog reads a capture: its own pixels at the screen's resolution.
        const TfrmOCR::Outcome read = TfrmOCR::OCR_Chinese(capture, true, 96);
        ASSERT_EQ(read.status, Status::Text) << c.file;
        EXPECT_EQ(read.text, c.expected) << c.file;
    }
}

namespace {

// Three lines of a web page, `pitch` pixels apart at display scale `scale`, the middle one holding a
// link underlined as a browser underlines it (touching the descenders), or plain.
QImage webLines(int pitch, bool underlined, int scale = 1)
{
    const QStringList parts = {
        QStringLiteral("光合作用是绿色植物利用光能，把二氧化碳和水合成有机物并释放氧气的过程，主要在叶绿体中进行。"),
        QStringLiteral("更多内容请"), QStringLiteral("点击这里查看课本第52页的图解和练习册第23页的习题"),
        QStringLiteral("，或下载复习提纲。"),
        QStringLiteral("本周的复习重点是第四单元的阅读理解，请同学们每天朗读课文两遍，并完成练习。")};
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(16);
    QFont link = font;
    link.setUnderline(underlined);
    QImage page(800 * scale, (24 + 3 * pitch) * scale, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int ascent = QFontMetrics(font).ascent();
    int x = 12;
    const auto draw = [&](const QString &text, int line, const QFont &f, const QColor &ink) {
        painter.setFont(f);
        painter.setPen(ink);
        painter.drawText(x, 12 + line * pitch + ascent, text);
        x += QFontMetrics(f).horizontalAdvance(text);
    };
    draw(parts[0], 0, font, Qt::black);
    x = 12;
    draw(parts[1], 1, font, Qt::black);
    draw(parts[2], 1, link, QColor(0x1a, 0x0d, 0xab));
    draw(parts[3], 1, font, Qt::black);
    x = 12;
    draw(parts[4], 2, font, Qt::black);
    return page;
}

} // namespace

TEST(OCRRecognition, AnUnderlinedLinkAndTightLinesAreReadLineByLineAsThePlainPage)
{
    // An underline touching the letters above it joined the lines into one block for the engine's
    // layout, which then read the page whole on one instance, and at display scale 2 in columns of line
    // pieces; lines set so close that their boxes touch did the same.
    const std::shared_ptr<OcrEngine> engine = OcrEngine::forLanguage(OcrLanguage::SimplifiedChinese);
    ASSERT_TRUE(engine);
    struct Case {
        const char *name;
        int pitch;
        int scale;
    };
    const QList<Case> cases = {
        {"lines apart", 26, 1},
        {"tight lines", 19, 1},
        {"tight lines at display scale 2", 19, 2},
    };
    for (const Case &c : cases) {
        const TfrmOCR::Outcome plain = TfrmOCR::OCR_Chinese(webLines(c.pitch, false, c.scale), true, 96);
        ASSERT_EQ(plain.status, Status::Text) << c.name;
        EXPECT_EQ(plain.text.split(QStringLiteral("\r\n")).size(), 3) << c.name << "\n" << plain.text.toStdString();
        const TfrmOCR::Outcome linked = TfrmOCR::OCR_Chinese(webLines(c.pitch, true, c.scale), true, 96);
        ASSERT_EQ(linked.status, Status::Text) << c.name;
        EXPECT_EQ(linked.text, plain.text) << c.name;
        EXPECT_EQ(engine->lastReading().lines, 3) << c.name;
        EXPECT_EQ(engine->lastReading().instances, std::min(3, engine->workerCount())) << c.name;
    }
}

TEST(OCRRecognition, AHeadingInLightLettersOnADarkBarIsRead)
{
    // A bar behind a heading was ink to the engine, one dark shape without letters, and the heading was
    // lost; it also made the page's lines look three times their height.
    struct Case {
        const char *name;
        QColor bar;
        int pixelSize;
    };
    const QList<Case> cases = {
        {"blue", QColor(0x2b, 0x57, 0x9a), 14},
        {"green", QColor(0x1f, 0x6f, 0x3f), 16},
        {"dark red", QColor(0x6a, 0x1b, 0x1b), 14},
        {"gray", QColor(0x55, 0x55, 0x55), 16},
    };
    for (const Case &c : cases) {
        QImage page(520, 110, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.fillRect(QRect(0, 0, page.width(), 40), c.bar);
            QFont heading(QStringLiteral("Noto Sans CJK SC"));
            heading.setPixelSize(c.pixelSize + 2);
            heading.setBold(true);
            painter.setFont(heading);
            painter.setPen(Qt::white);
            painter.drawText(QRect(12, 0, 500, 40), Qt::AlignVCenter, QStringLiteral("第七课 知识要点"));
            QFont body(QStringLiteral("Noto Sans CJK SC"));
            body.setPixelSize(c.pixelSize);
            painter.setFont(body);
            painter.setPen(Qt::black);
            painter.drawText(12, 72, QStringLiteral("酸雨主要由二氧化硫和氮氧化物造成。"));
        }
        const TfrmOCR::Outcome read = TfrmOCR::OCR_Chinese(page, true, 96);
        ASSERT_EQ(read.status, Status::Text) << c.name;
        const QStringList lines = read.text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << c.name << "\n" << read.text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("第七课知识要点")) << c.name;
        EXPECT_GE(OcrFixture::characterAccuracy(QStringLiteral("酸雨主要由二氧化硫和氮氧化物造成。"), lines[1]), 0.9) << c.name;
    }
}
