#include "store/TRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

TRichViewEdit::TRichViewEdit(QWidget *parent)
    : QTextEdit(parent)
{
    // The view only ever shows what the program wrote into it; an undo history would keep every
    // cleared document alive.
    setUndoRedoEnabled(false);
    m_textStyle = currentCharFormat();
}

QTextBlockFormat TRichViewEdit::paragraphFormat() const
{
    QTextBlockFormat format;
    format.setLeftMargin(m_paraStyle.LeftIndent);
    format.setLineHeight(m_paraStyle.LineSpacing, QTextBlockFormat::ProportionalHeight);
    return format;
}

void TRichViewEdit::setParaStyle0(const ParaStyle &style)
{
    m_paraStyle = style;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(paragraphFormat());
}

void TRichViewEdit::ApplyTextStyle(const QTextCharFormat &changes)
{
    m_textStyle.merge(changes);
    // Also what the user types next, and the selection when there is one.
    mergeCurrentCharFormat(changes);
}

void TRichViewEdit::Clear()
{
    // Clearing the document also drops its picture resources, so paging through items does not grow.
    clear();
}

QTextCursor TRichViewEdit::insertionCursor()
{
    QTextCursor cursor = textCursor();
    // Paragraphs split off this one inherit its format; a cleared document starts with a plain one.
    cursor.mergeBlockFormat(paragraphFormat());
    return cursor;
}

bool TRichViewEdit::InsertText(const QString &text)
{
    if (isReadOnly())
        return false;
    QTextCursor cursor = insertionCursor();
    cursor.insertText(text, m_textStyle);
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
    format.setWidth(picture.width());
    format.setHeight(picture.height());
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    QTextCursor cursor = insertionCursor();
    cursor.insertImage(format);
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
