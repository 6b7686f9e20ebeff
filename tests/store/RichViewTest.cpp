// The rich-text view the program writes items into, with the font helper bound to it.

#include "components/widgets/TRichViewEdit.h"
#include "platform/ChineseFonts.h"
#include "platform/PictureCodec.h"
#include "store/uPublic_RichView.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QImage Picture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture;
}

QList<QTextFragment> Fragments(const QTextDocument *document)
{
    QList<QTextFragment> fragments;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments.append(it.fragment());
    return fragments;
}

TEST(RichViewEdit, InsertsAtTheCaretOnlyWhileWritable)
{
    TRichViewEdit view;
    view.setReadOnly(true);
    EXPECT_FALSE(view.InsertText(QStringLiteral("不该出现")));
    EXPECT_FALSE(view.InsertPicture(QStringLiteral("K1"), Picture(4, 4)));
    EXPECT_TRUE(view.document()->isEmpty());

    view.setReadOnly(false);
    EXPECT_TRUE(view.InsertText(QStringLiteral("第一行\r\n第三")));
    view.moveCursor(QTextCursor::PreviousCharacter);
    EXPECT_TRUE(view.InsertText(QStringLiteral("二\r\n")));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("第一行\n第二\n三"));
    // The caret stays after what was inserted.
    EXPECT_EQ(view.textCursor().block().text(), QStringLiteral("三"));
    EXPECT_EQ(view.textCursor().positionInBlock(), 0);

    // A picture is one character at the caret, under its name, at its own size, on the baseline.
    view.moveCursor(QTextCursor::End);
    ASSERT_TRUE(view.InsertPicture(QStringLiteral("2013030712000000012345ABCDEF0"), Picture(33, 7)));
    const QTextFragment last = Fragments(view.document()).constLast();
    ASSERT_TRUE(last.charFormat().isImageFormat());
    const QTextImageFormat image = last.charFormat().toImageFormat();
    EXPECT_EQ(image.name(), QStringLiteral("2013030712000000012345ABCDEF0"));
    EXPECT_EQ(image.width(), 33);
    EXPECT_EQ(image.height(), 7);
    EXPECT_EQ(image.verticalAlignment(), QTextCharFormat::AlignBaseline);
    EXPECT_EQ(view.document()->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>(), Picture(33, 7));
    EXPECT_FALSE(view.InsertPicture(QStringLiteral("empty"), QImage()));
}

TEST(RichViewEdit, ParagraphStyleHoldsForEveryParagraphAndSurvivesClearing)
{
    TRichViewEdit view;
    QTextCharFormat text;
    text.setFontPointSize(12);
    view.ApplyTextStyle(text);
    view.InsertText(QStringLiteral("甲\r\n乙"));
    view.setParaStyle0({20, 200});
    view.InsertText(QStringLiteral("\r\n"));
    view.InsertPicture(QStringLiteral("P"), Picture(5, 300));
    view.InsertText(QStringLiteral("\r\n丙"));

    // Text paragraphs are double spaced; the picture's paragraph gets one text line more, not its own height.
    const QTextDocument *document = view.document();
    const qreal textLine = QFontMetricsF(text.font().resolve(document->defaultFont())).lineSpacing();
    QStringList spacing;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().leftMargin(), 20);
        if (block.blockFormat().lineHeightType() == QTextBlockFormat::ProportionalHeight)
            spacing.append(QStringLiteral("%1%").arg(block.blockFormat().lineHeight()));
        else if (block.blockFormat().lineHeightType() == QTextBlockFormat::LineDistanceHeight
                 && qFuzzyCompare(block.blockFormat().lineHeight(), textLine))
            spacing.append(QStringLiteral("+line"));
        else
            spacing.append(QStringLiteral("other"));
    }
    EXPECT_EQ(spacing, QStringList({"200%", "200%", "+line", "200%"}));

    view.Clear();
    view.InsertText(QStringLiteral("丁\r\n戊"));
    view.InsertText(QStringLiteral("\r\n"));
    int blocks = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++blocks) {
        SCOPED_TRACE(block.text().toStdString());
        EXPECT_EQ(block.blockFormat().leftMargin(), 20);
        EXPECT_EQ(block.blockFormat().lineHeight(), 200);
        EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    }
    EXPECT_EQ(blocks, 3);
    // Clearing dropped the picture with the text: paging through items does not pile pictures up.
    EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("P"))).isNull());
}

TEST(RichViewEdit, FormatLaysOutTheWholeDocumentAndScrollToGoesToTheTop)
{
    TRichViewEdit view;
    view.resize(300, 200);
    view.show();
    for (int i = 0; i < 60; ++i)
        view.InsertText(QStringLiteral("第%1行\r\n").arg(i));
    view.InsertPicture(QStringLiteral("P"), Picture(100, 400));
    view.Format();
    const QRectF last = view.document()->documentLayout()->blockBoundingRect(view.document()->lastBlock());
    EXPECT_GT(last.bottom(), 400 + 60 * 10);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    view.ScrollTo(0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST(RichViewPublic, FontsGoToTheNextTextOfTheBoundViewEvenAfterAPicture)
{
    TRichViewPublic fonts;
    TRichViewEdit view;
    view.InsertText(QStringLiteral("旧文字"));
    fonts.Init(&view);
    fonts.ApplyFont(ChineseFonts::HeiTi, 12, Qt::red);
    view.InsertText(QStringLiteral("标题："));
    view.InsertPicture(QStringLiteral("P"), Picture(3, 3));
    view.InsertText(QStringLiteral("图后"));
    fonts.ApplyFont(ChineseFonts::SongTi, 14, Qt::black);
    view.InsertText(QStringLiteral("正文"));

    const QList<QTextFragment> fragments = Fragments(view.document());
    QStringList texts;
    for (const QTextFragment &fragment : fragments)
        texts.append(fragment.text());
    ASSERT_EQ(texts, QStringList({"旧文字", "标题：", QString(QChar::ObjectReplacementCharacter), "图后", "正文"}));
    EXPECT_FALSE(fragments[0].charFormat().hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(fragments[1].charFormat().foreground().color(), QColor(Qt::red));
    // Text after a picture is set in the applied font, not in the picture's format.
    EXPECT_EQ(fragments[3].charFormat().toCharFormat(), fragments[1].charFormat());
    EXPECT_EQ(fragments[4].charFormat().fontPointSize(), 14);
    EXPECT_EQ(fragments[4].charFormat().foreground().color(), QColor(Qt::black));
    EXPECT_EQ(fragments[4].charFormat().fontFamilies().toStringList().value(0), QStringLiteral("宋体"));

    // The faces the names stand for are the CJK faces of the desktop.
    EXPECT_EQ(QFontInfo(fragments[1].charFormat().font()).family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(QFontInfo(fragments[4].charFormat().font()).family(), QStringLiteral("Noto Serif CJK SC"));
}

TEST(RichViewPublic, ASelectionTakesTheFontAndTheRestKeepsItsOwn)
{
    TRichViewPublic fonts;
    TRichViewEdit view;
    view.InsertText(QStringLiteral("一二三"));
    QTextCursor selection = view.textCursor();
    selection.setPosition(1);
    selection.setPosition(2, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    fonts.Init(&view);
    fonts.ApplyFont(ChineseFonts::HeiTi, 12, Qt::red);

    QStringList red;
    for (const QTextFragment &fragment : Fragments(view.document()))
        if (fragment.charFormat().foreground().color() == QColor(Qt::red))
            red.append(fragment.text());
    EXPECT_EQ(red, QStringList({"二"}));
}

} // namespace
