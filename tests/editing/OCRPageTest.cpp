// Preparing a page for the engine and tidying what it read: straightening, the height of the lines,
// full-width punctuation in Chinese.

#include "OcrFixture.h"

#include "platform/ocr/OcrPage.h"
#include "platform/ocr/OcrPicture.h"
#include "platform/ocr/OcrText.h"

#include <QBuffer>
#include <QColorSpace>
#include <QPainter>
#include <QRadialGradient>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// A page of the fixture's Chinese lines leaning by `angle` degrees (clockwise on the screen), `ink` on
// `paper`, enlarged as the dialog shows it.
QImage leaningPage(double angle, QColor ink = Qt::black, QColor paper = Qt::white)
{
    const QStringList lines = OcrFixture::chineseLines();
    QImage page(OcrFixture::Width, 2 * OcrFixture::Margin + int(lines.size()) * OcrFixture::LinePitch,
                QImage::Format_RGB32);
    page.fill(paper);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(page.width() / 2.0, page.height() / 2.0);
    painter.rotate(angle);
    painter.translate(-page.width() / 2.0, -page.height() / 2.0);
    painter.setFont(TextPicture::font());
    painter.setPen(ink);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(OcrFixture::Margin, OcrFixture::Margin + TextPicture::PixelSize + i * OcrFixture::LinePitch,
                         lines.at(i));
    painter.end();
    return OcrPicture::enlarge(page);
}

PixPtr grayPix(const QImage &image)
{
    return OcrPage::grayPage(image);
}

// The text ink of a gray page, as the preparation finds it.
PixPtr textOf(Pix *gray)
{
    const PixPtr even = OcrPage::evenLight(gray);
    const PixPtr ink = even ? OcrPage::inkPixels(even.get()) : nullptr;
    return ink ? OcrPage::textPixels(ink.get()) : nullptr;
}

} // namespace

TEST(OCRPunctuation, ChineseSentencesGetFullWidthMarksFormulasAndEnglishKeepTheirs)
{
    struct Case {
        const char *name;
        QString read;
        QString expected;
    };
    const QList<Case> cases = {
        {"comma and full stop after Chinese", QStringLiteral("学习,每天坚持.好"), QStringLiteral("学习，每天坚持。好")},
        {"comma before Chinese", QStringLiteral("f(5)=13,当x=5"), QStringLiteral("f(5)=13，当x=5")},
        {"colon, semicolon, question and exclamation", QStringLiteral("注意:蛋白质;是吗?好!"),
         QStringLiteral("注意：蛋白质；是吗？好！")},
        {"brackets around Chinese", QStringLiteral("abandon(放弃)、ability (能力)"),
         QStringLiteral("abandon（放弃）、ability （能力）")},
        {"brackets of a formula", QStringLiteral("设f(x)=2x+3,当t=√(2h/g)"), QStringLiteral("设f(x)=2x+3，当t=√(2h/g)")},
        {"spaces between the engine's words", QStringLiteral("学习 , 快乐 :"), QStringLiteral("学习 ， 快乐 ：")},
        {"English and code stay", QStringLiteral("He made a mistake. for (i = 0; i < n; ++i)"),
         QStringLiteral("He made a mistake. for (i = 0; i < n; ++i)")},
        {"numbered items and decimals", QStringLiteral("1. 本试卷共8页,约0.09g/L"), QStringLiteral("1. 本试卷共8页，约0.09g/L")},
        {"a bracket left open", QStringLiteral("函数(未完"), QStringLiteral("函数(未完")},
        {"marks at a line's end look at that line only", QStringLiteral("abc\n,学习"), QStringLiteral("abc\n，学习")},
        {"a bracket does not close on the next line", QStringLiteral("(学习\n)"), QStringLiteral("(学习\n)")},
        {"full-width already", QStringLiteral("学习，快乐。"), QStringLiteral("学习，快乐。")},
        {"nothing", QString(), QString()},
        // Beside Latin letters and digits within Chinese text.
        {"brackets a Chinese word opens around a word", QStringLiteral("铅笔(HB)和第(3)题"), QStringLiteral("铅笔（HB）和第（3）题")},
        {"brackets after Chinese around a formula", QStringLiteral("设(x+1)的值,坐标(1,2)在"), QStringLiteral("设(x+1)的值，坐标(1,2)在")},
        {"brackets after a colon, an operator misread", QStringLiteral("化简：(arb)"), QStringLiteral("化简：(arb)")},
        {"a colon before Chinese", QStringLiteral("例2:已知,Unit 3:单词"), QStringLiteral("例2：已知，Unit 3：单词")},
        {"times and ratios keep their colon", QStringLiteral("10:30开始,比为3:4"), QStringLiteral("10:30开始，比为3:4")},
        {"a range within Chinese", QStringLiteral("第1~5题,约为36 ~ 37度"), QStringLiteral("第1～5题，约为36 ～ 37度")},
        {"a tilde in a formula", QStringLiteral("x~N(0,1)"), QStringLiteral("x~N(0,1)")},
        {"a question on a Latin word", QStringLiteral("是多少kg?是多少 kg?"), QStringLiteral("是多少kg？是多少 kg？")},
        {"an English question after Chinese", QStringLiteral("中文 He made a mistake?"), QStringLiteral("中文 He made a mistake?")},
        {"a comma between formulas within Chinese", QStringLiteral("当μ=0,σ=1时"), QStringLiteral("当μ=0，σ=1时")},
        {"a comma in a formula's brackets", QStringLiteral("N(μ,σ²)中"), QStringLiteral("N(μ,σ²)中")},
        {"thousands", QStringLiteral("共1,000元"), QStringLiteral("共1,000元")},
        {"a sentence ending on a Latin word", QStringLiteral("面积为25cm.周长\n答案是B."), QStringLiteral("面积为25cm。周长\n答案是B。")},
        {"points within Latin words and numbers", QStringLiteral("e.g. 例如版本1.2"), QStringLiteral("e.g. 例如版本1.2")},
        // What the engine reads for a full-width bracket and a degree sign.
        {"an angle or book bracket closed by a round one", QStringLiteral("日〈周三)上午,选择题《每题3分)"),
         QStringLiteral("日（周三）上午，选择题（每题3分）")},
        {"an angle bracket around a formula", QStringLiteral("〈x+1)"), QStringLiteral("(x+1)")},
        {"a closing bracket whose opening one was lost", QStringLiteral("60次成人)；求f-2)的值"), QStringLiteral("60次成人）；求f-2)的值")},
        {"a degree sign read as a quote", QStringLiteral("角A=60”，温度为5\""), QStringLiteral("角A=60°，温度为5°")},
        {"quotes that close", QStringLiteral("史称“五四”运动，他说“第5”"), QStringLiteral("史称“五四”运动，他说“第5”")},
    };
    for (const Case &c : cases) {
        const QString result = OcrText::withChinesePunctuation(c.read);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(result.size(), c.read.size()) << c.name;
    }
}

TEST(OCRPage, TheLeanOfTheLinesIsFoundAndALevelPageIsLeftAlone)
{
    for (const double angle : {0.0, 0.5, 1.0, -1.0, 2.0, -2.0}) {
        const PixPtr text = textOf(grayPix(leaningPage(angle)).get());
        ASSERT_TRUE(text) << angle;
        // Leptonica measures counter-clockwise; the page leans clockwise by `angle`.
        EXPECT_NEAR(OcrPage::findSkew(text.get()), -angle, 0.15) << angle;
    }
    // Light text on a dark ground leans the same way.
    const PixPtr dark = textOf(grayPix(leaningPage(1.5, QColor(0xee, 0xee, 0xee), QColor(0x20, 0x30, 0x40))).get());
    EXPECT_NEAR(OcrPage::findSkew(dark.get()), -1.5, 0.15);
}

TEST(OCRPage, LinesAreBroughtToTheHeightTheEngineReadsBest)
{
    // The same text in three sizes and on two grounds: after preparation the lines are of one height.
    struct Case {
        const char *name;
        QImage picture;
    };
    const QImage level = leaningPage(0.0);
    const QList<Case> cases = {
        {"enlarged three times", level},
        {"as captured", level.scaled(level.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
        {"twice enlarged", level.scaled(level.size() * 2 / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
        {"grey on grey, leaning", leaningPage(2.0, QColor(0x40, 0x40, 0x40), QColor(0xe4, 0xe4, 0xe4))},
        {"light on dark", leaningPage(0.0, Qt::white, QColor(0x20, 0x30, 0x40))},
    };
    for (const Case &c : cases) {
        const PixPtr gray = grayPix(c.picture);
        const OcrPage::Prepared prepared = OcrPage::prepare(gray.get(), 96, OcrPicture::MaxEnlargedPixels);
        ASSERT_TRUE(prepared.pix) << c.name;
        const int height = OcrPage::lineHeight(textOf(prepared.pix.get()).get());
        EXPECT_NEAR(height, OcrPage::ReadingLineHeight, 3) << c.name;
        EXPECT_NEAR(prepared.lineHeight, height, 2) << c.name;
        EXPECT_EQ(prepared.resolution, int(std::lround(96 * prepared.scale))) << c.name;
        EXPECT_EQ(pixGetXRes(prepared.pix.get()), prepared.resolution) << c.name;
    }

    // A page without text is neither turned nor scaled, only set in its white margin.
    QImage blank(300, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const PixPtr gray = grayPix(blank);
    const OcrPage::Prepared prepared = OcrPage::prepare(gray.get(), 288, OcrPicture::MaxEnlargedPixels);
    ASSERT_TRUE(prepared.pix);
    EXPECT_EQ(prepared.skew, 0.0);
    EXPECT_EQ(prepared.scale, 1.0);
    EXPECT_EQ(prepared.lineHeight, 0);
    EXPECT_EQ(pixGetWidth(prepared.pix.get()), 300 + 2 * prepared.margin);
    EXPECT_TRUE(prepared.lines.empty());
    EXPECT_EQ(OcrPage::lineHeight(textOf(gray.get()).get()), 0);

    // Scaling up stays within the pixel cap.
    const PixPtr small = grayPix(cases[1].picture);
    const qint64 cap = 200'000;
    const OcrPage::Prepared capped = OcrPage::prepare(small.get(), 96, cap);
    const qint64 scaledWidth = pixGetWidth(capped.pix.get()) - 2 * capped.margin;
    const qint64 scaledHeight = pixGetHeight(capped.pix.get()) - 2 * capped.margin;
    EXPECT_LE(scaledWidth * scaledHeight, cap * 101 / 100);
    EXPECT_GE(capped.scale, 1.0);
}

namespace {

// The fixture's lines as a screen shows them, 16 pixels high, with what may stand beside them.
enum class Beside { Nothing, EdgeLine, Frame, ScrollBar, UnevenLight };

QImage paragraph(Beside beside)
{
    const QStringList lines = OcrFixture::chineseLines();
    QImage page(OcrFixture::Width, 2 * OcrFixture::Margin + int(lines.size()) * OcrFixture::LinePitch, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    if (beside == Beside::UnevenLight) {
        // A photograph's light: bright at one corner, falling to a third at the other.
        QRadialGradient light(QPointF(0, 0), page.width());
        light.setColorAt(0, QColor(250, 248, 240));
        light.setColorAt(1, QColor(95, 92, 85));
        painter.fillRect(page.rect(), light);
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(TextPicture::font());
    painter.setPen(beside == Beside::UnevenLight ? QColor(0x28, 0x28, 0x28) : QColor(Qt::black));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(OcrFixture::Margin, OcrFixture::Margin + TextPicture::PixelSize + i * OcrFixture::LinePitch, lines.at(i));
    painter.setPen(QColor(0x66, 0x66, 0x66));
    switch (beside) {
    case Beside::EdgeLine: // a window's edge
        painter.drawLine(QPointF(page.width() - 1.5, 0), QPointF(page.width() - 1.5, page.height()));
        break;
    case Beside::Frame: // a text box drawn close around the text
        painter.drawRect(QRectF(2.5, 2.5, page.width() - 5, page.height() - 5));
        break;
    case Beside::ScrollBar:
        painter.fillRect(QRect(page.width() - 14, 0, 14, page.height()), QColor(0xf0, 0xf0, 0xf0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xa0, 0xa0, 0xa0));
        painter.drawRoundedRect(QRectF(page.width() - 12, 20, 10, 90), 5, 5);
        break;
    case Beside::Nothing:
    case Beside::UnevenLight:
        break;
    }
    return page;
}

} // namespace

TEST(OCRPage, TheLinesAreMeasuredFromTheTextAloneWhateverStandsBesideIt)
{
    // A rule, a frame or a scroll-bar thumb beside the text, or a ground that darkens across the page,
    // took the height of the whole picture for the height of a line: the page was scaled down instead
    // of up and read as one block.
    const PixPtr plainGray = grayPix(paragraph(Beside::Nothing));
    const OcrPage::Prepared plain = OcrPage::prepare(plainGray.get(), 96, OcrPicture::MaxEnlargedPixels);
    ASSERT_EQ(int(plain.lines.size()), int(OcrFixture::chineseLines().size()));
    struct Case {
        const char *name;
        Beside beside;
    };
    const QList<Case> cases = {
        {"a 1-pixel edge line", Beside::EdgeLine},
        {"in a frame", Beside::Frame},
        {"beside a scroll-bar thumb", Beside::ScrollBar},
        {"under uneven light", Beside::UnevenLight},
    };
    for (const Case &c : cases) {
        const PixPtr gray = grayPix(paragraph(c.beside));
        const OcrPage::Prepared prepared = OcrPage::prepare(gray.get(), 96, OcrPicture::MaxEnlargedPixels);
        ASSERT_TRUE(prepared.pix) << c.name;
        EXPECT_NEAR(prepared.scale, plain.scale, plain.scale * 0.05) << c.name;
        EXPECT_EQ(prepared.lines.size(), plain.lines.size()) << c.name;
    }
}

TEST(OCRPage, TheGrayPageIsTheSameWhateverColourSpaceThePictureNames)
{
    // Files that name a colour space (a PNG's iCCP chunk) were turned gray through it, a level or more
    // off here and there, and read differently from the same pixels without it.
    QImage picture(64, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, 40 + y * 8, 255 - x * 4));
    }
    const PixPtr expected = grayPix(picture);
    for (const auto space : {QColorSpace::SRgbLinear, QColorSpace::AdobeRgb, QColorSpace::DisplayP3}) {
        QImage named = picture;
        named.setColorSpace(QColorSpace(space));
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        ASSERT_TRUE(named.save(&file, "PNG"));
        const QImage loaded = QImage::fromData(file.data(), "PNG");
        ASSERT_TRUE(loaded.colorSpace().isValid());
        const PixPtr gray = grayPix(loaded);
        l_int32 same = 0;
        pixEqual(gray.get(), expected.get(), &same);
        EXPECT_TRUE(same) << int(space);
    }
}
