#include "components/widgets/TRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace {

bool HoldsPicture(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return true;
    return false;
}

} // namespace

TRichViewEdit::TRichViewEdit(QWidget *parent)
    : QTextEdit(parent)
{
    // The view only ever shows what the program wrote into it; an undo history would keep every
    // cleared document alive.
    setUndoRedoEnabled(false);
    m_textStyle = currentCharFormat();
    // Paper whatever the skin: the program writes its texts in black and red.
    QPalette paper = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::white);
        paper.setColor(group, QPalette::Text, Qt::black);
    }
    setPalette(paper);
}

QTextBlockFormat TRichViewEdit::paragraphFormat() const
{
    QTextBlockFormat format;
    format.setLeftMargin(m_paraStyle.LeftIndent);
    format.setLineHeight(m_paraStyle.LineSpacing, QTextBlockFormat::ProportionalHeight);
    return format;
}

QTextBlockFormat TRichViewEdit::pictureParagraphFormat() const
{
    const QFont textFont = m_textStyle.font().resolve(document()->defaultFont());
    const qreal textLine = QFontMetricsF(textFont).lineSpacing();
    QTextBlockFormat format;
    format.setLeftMargin(m_paraStyle.LeftIndent);
    format.setLineHeight(std::max<qreal>(0, textLine * (m_paraStyle.LineSpacing - 100) / 100),
                         QTextBlockFormat::LineDistanceHeight);
    return format;
}

void TRichViewEdit::setParaStyle0(const ParaStyle &style)
{
    m_paraStyle = style;
    restyleParagraphs(0, document()->blockCount() - 1);
}

void TRichViewEdit::ApplyTextStyle(const QTextCharFormat &changes)
{
    m_textStyle.merge(changes);
    // Also what the user types next, and the selection when there is one.
    mergeCurrentCharFormat(changes);
}

void TRichViewEdit::Clear()
{
    // Clearing the document also drops its picture resources, so paging through items does not grow;
    // it drops the frame's margins too.
    clear();
    applyTopMargin();
}

void TRichViewEdit::setTopMargin(int pixels)
{
    m_topMargin = pixels;
    applyTopMargin();
}

void TRichViewEdit::applyTopMargin()
{
    if (m_topMargin < 0)
        return;
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setTopMargin(m_topMargin);
    document()->rootFrame()->setFrameFormat(format);
}

void TRichViewEdit::restyleParagraphs(int first, int last)
{
    // A paragraph split off another inherits its format, and a cleared document starts with a plain one;
    // a picture's paragraph and a text paragraph are spaced differently.
    for (QTextBlock block = document()->findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
         block = block.next())
        QTextCursor(block).mergeBlockFormat(HoldsPicture(block) ? pictureParagraphFormat() : paragraphFormat());
}

bool TRichViewEdit::InsertText(const QString &text)
{
    if (isReadOnly())
        return false;
    QTextCursor cursor = textCursor();
    const int first = cursor.blockNumber();
    cursor.insertText(text, m_textStyle);
    restyleParagraphs(first, cursor.blockNumber());
    setTextCursor(cursor);
    return true;
}

bool TRichViewEdit::InsertPicture(const QString &name, const QImage &picture)
{
    if (isReadOnly() || picture.isNull())
        return false;
    document()->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    QTextImageFormat format;
    format.setName(name);
    const QSizeF size = picture.deviceIndependentSize();
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    QTextCursor cursor = textCursor();
    cursor.insertImage(format);
    restyleParagraphs(cursor.blockNumber(), cursor.blockNumber());
    setTextCursor(cursor);
    return true;
}

void TRichViewEdit::Format()
{
    // The layout is otherwise built lazily as far as painting needs it.
    QTextDocument *doc = document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
}

void TRichViewEdit::ScrollTo(int y)
{
    verticalScrollBar()->setValue(y);
}
