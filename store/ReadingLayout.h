#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// How a study item reads wherever it is shown or written out: its parts in order, the labels and the
// fonts, the pictures by key, and what stands in for a picture that cannot be shown. The layout is plain
// data; each renderer (the rich-text views, the document writer of the export) turns it into its own
// format and lays nothing out by itself.
//
// Two variants share it: the views' preview of one item, and the document that gathers many items for a
// word processor, which numbers them, puts the keywords before the content, gives every line of text a
// paragraph of its own and follows each picture with an empty line.
namespace ReadingLayout {

// What a piece of text is: a label ("标题：") or the value after it, or the heading of a document.
enum class Role { Label, Value, Heading };

struct TextStyle {
    QString fontName;     // empty: the document's normal text
    double pointSize = 0; // 0: the document's normal size
    QColor color;         // invalid: the word processor's automatic colour
    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};
// The style of a role in the views.
TextStyle textStyle(Role role);

// Every paragraph of a view is indented by 20 pixels and double spaced.
inline constexpr int LeftIndent = 20;
inline constexpr int LineSpacingPercent = 200;

struct Run {
    Role role;
    QString text;
    friend bool operator==(const Run &, const Run &) = default;
};

// One paragraph: a line of text runs (none: an empty line), or one picture named by its key.
struct Block {
    enum class Kind { Text, Picture };
    Kind kind = Kind::Text;
    QList<Run> runs;
    QString pictureKey;
    bool centred = false; // only a document's heading is
    // On the same page as the paragraph after it: an item's head in a document, so that a page never ends
    // with a question whose picture is on the next one.
    bool keepWithNext = false;
    friend bool operator==(const Block &, const Block &) = default;
};

// The paragraph a renderer puts where a picture cannot be shown, so the rest of the item still reads.
Block placeholder();

// How many of a picture's pixels a view shows in one of its own (logical) pixels. A picture captured on a
// screen of display scale `displayScale` keeps one picture pixel to a device pixel of a view at that scale
// or a lower one, as the editor shows it; on a view of a higher scale it takes the room it had on its own
// screen, the view enlarging it.
qreal pictureRatio(qreal displayScale, qreal viewRatio);

// ---- The views' preview

// A picture of an item; a number above 0 puts the caption "图片N：" on a line above it.
struct Picture {
    QString key;
    int number = 0;
};

// The title: "标题：" and the topic; nothing for an empty topic.
QList<Block> titlePart(const QString &topic);
// The body: "内容：" and the content, "关键字：" and the keywords (each left out when empty), then the
// pictures in order.
QList<Block> bodyPart(const QString &content, const QString &keywords, const QList<Picture> &pictures);

// ---- The document for a word processor

// Its page margins in points, on all four sides.
inline constexpr double DocumentMargins = 40;
// The font of its normal text, which every line but the heading is written in.
TextStyle documentNormalText();
// The style of a role in the document: labels and values in the normal text, the heading in 黑体 18.
TextStyle documentTextStyle(Role role);

// The document's title, which is also its heading.
QString documentTitle();
// The first paragraph: the title, centred.
Block documentHeading();
// The item numbered `number` (from 1): its head "第N题：" and the topic (or "第N题" alone), "关键字：" and the
// keywords, "内容：" and the content (each left out when empty), then each picture followed by an empty
// line, and an empty line to close the item. Every line of a text becomes a paragraph of its own, the
// first one after the label; a line break is CR LF, CR or LF. The head's lines keep with what follows them.
QList<Block> documentItem(int number, const QString &topic, const QString &keywords, const QString &content,
                          const QStringList &pictureKeys);

} // namespace ReadingLayout
