#pragma once

#include <QImage>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

// The rich-text view the program writes study items into: text and pictures inserted at the caret, one
// paragraph style for every paragraph, and a read-only state that the program's own insertions respect
// as much as the user's typing. Callers make the view writable, fill it, lay it out, scroll it to the top
// and make it read-only again. The view is white paper with black text in every skin.
class TRichViewEdit : public QTextEdit
{
    Q_OBJECT

public:
    // The style of every paragraph: indent from the left edge in pixels, line spacing in percent of the
    // single line height. A paragraph holding a picture gets the extra space of a text line, not a
    // multiple of the picture's height, so that double spacing does not put a blank picture's height
    // under every picture.
    struct ParaStyle {
        int LeftIndent = 0;
        int LineSpacing = 100;
    };

    explicit TRichViewEdit(QWidget *parent = nullptr);

    // Takes effect on the paragraphs already in the view and on every one inserted later.
    void setParaStyle0(const ParaStyle &style);

    // The text style of the next insertion. Changes merge into it; a selection takes them too.
    void ApplyTextStyle(const QTextCharFormat &changes);

    // Space above the first line in pixels, kept through Clear; -1 leaves the document's own margin.
    void setTopMargin(int pixels);

    // Empties the document together with its pictures; the paragraph and text styles stay.
    void Clear();

    // Both insert at the caret and leave the caret after the insertion; in a read-only view they insert
    // nothing and return false. "\r\n" (or a lone "\n" or "\r") ends a paragraph.
    bool InsertText(const QString &text);
    // The picture is shown at its own size in pixels divided by its device pixel ratio, on the text
    // baseline, under `name` (the picture's key).
    bool InsertPicture(const QString &name, const QImage &picture);

    // Lays out the whole document now, so that its height and scroll range are final.
    void Format();
    void ScrollTo(int y);

private:
    void restyleParagraphs(int first, int last);
    void applyTopMargin();
    QTextBlockFormat paragraphFormat() const;
    QTextBlockFormat pictureParagraphFormat() const;

    ParaStyle m_paraStyle;
    QTextCharFormat m_textStyle;
    int m_topMargin = -1;
};
