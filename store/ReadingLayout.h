#pragma once

#include <QColor>
#include <QList>
#include <QString>

// How a study item reads wherever it is shown or written out: its parts in order, the labels and the
// fonts, the pictures by key, and what stands in for a picture that cannot be shown. The layout is plain
// data; each renderer (the rich-text views, a document writer) turns it into its own format and lays
// nothing out by itself.
namespace ReadingLayout {

// What a piece of text is: a label ("标题：") or the value after it.
enum class Role { Label, Value };

struct TextStyle {
    QString fontName;
    int pointSize = 12;
    QColor color;
};
TextStyle textStyle(Role role);

// Every paragraph is indented by 20 pixels and double spaced.
inline constexpr int LeftIndent = 20;
inline constexpr int LineSpacingPercent = 200;

struct Run {
    Role role;
    QString text;
    friend bool operator==(const Run &, const Run &) = default;
};

// One paragraph: a line of text runs, or one picture named by its key.
struct Block {
    enum class Kind { Text, Picture };
    Kind kind = Kind::Text;
    QList<Run> runs;
    QString pictureKey;
    friend bool operator==(const Block &, const Block &) = default;
};

// The paragraph a renderer puts where a picture cannot be shown, so the rest of the item still reads.
Block placeholder();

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

} // namespace ReadingLayout
