// Preparing a page for the engine and tidying what it read: straightening, the height of the lines,
// full-width punctuation in Chinese.

#include "OcrFixture.h"

#include "platform/ocr/OcrPage.h"
#include "platform/ocr/OcrPicture.h"
#include "platform/ocr/OcrText.h"

#include <QPainter>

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
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    PixPtr pix(pixCreate(gray.width(), gray.height(), 8));
    for (int y = 0; y < gray.height(); ++y) {
        auto *line = reinterpret_cast<l_uint8 *>(pixGetData(pix.get()) + std::size_t(y) * pixGetWpl(pix.get()));
        for (int x = 0; x < gray.width(); ++x)
            SET_DATA_BYTE(line, x, gray.constScanLine(y)[x]);
    }
    return pix;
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
        const PixPtr text = OcrPage::textPixels(grayPix(leaningPage(angle)).get());
        ASSERT_TRUE(text) << angle;
        // Leptonica measures counter-clockwise; the page leans clockwise by `angle`.
        EXPECT_NEAR(OcrPage::findSkew(text.get()), -angle, 0.15) << angle;
    }
    // Light text on a dark ground leans the same way.
    const PixPtr dark = OcrPage::textPixels(grayPix(leaningPage(1.5, QColor(0xee, 0xee, 0xee), QColor(0x20, 0x30, 0x40))).get());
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
        const int height = OcrPage::lineHeight(OcrPage::textPixels(prepared.pix.get()).get());
        EXPECT_NEAR(height, OcrPage::ReadingLineHeight, 3) << c.name;
        EXPECT_NEAR(prepared.lineHeight, height, 2) << c.name;
        EXPECT_EQ(prepared.resolution, int(std::lround(96 * prepared.scale))) << c.name;
        EXPECT_EQ(pixGetXRes(prepared.pix.get()), prepared.resolution) << c.name;
    }

    // A page without text is neither turned nor scaled.
    QImage blank(300, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const PixPtr gray = grayPix(blank);
    const OcrPage::Prepared prepared = OcrPage::prepare(gray.get(), 288, OcrPicture::MaxEnlargedPixels);
    ASSERT_TRUE(prepared.pix);
    EXPECT_EQ(prepared.skew, 0.0);
    EXPECT_EQ(prepared.scale, 1.0);
    EXPECT_EQ(prepared.lineHeight, 0);
    EXPECT_EQ(pixGetWidth(prepared.pix.get()), 300);
    EXPECT_EQ(OcrPage::lineHeight(OcrPage::textPixels(gray.get()).get()), 0);

    // Scaling up stays within the pixel cap.
    const PixPtr small = grayPix(cases[1].picture);
    const qint64 cap = 200'000;
    const OcrPage::Prepared capped = OcrPage::prepare(small.get(), 96, cap);
    EXPECT_LE(qint64(pixGetWidth(capped.pix.get())) * pixGetHeight(capped.pix.get()), cap * 101 / 100);
    EXPECT_GE(capped.scale, 1.0);
}
