#include "store/ReadingLayout.h"

#include "platform/ChineseFonts.h"

#include <QRegularExpression>

#include <algorithm>

namespace ReadingLayout {

namespace {

Block labelled(const QString &label, const QString &value)
{
    return {Block::Kind::Text, {{Role::Label, label}, {Role::Value, value}}, {}};
}

Block emptyLine()
{
    return {Block::Kind::Text, {}, {}};
}

// `label` and the first line of `text` in one paragraph, each further line in one of its own.
QList<Block> labelledLines(const QString &label, const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    QList<Block> blocks;
    blocks.reserve(lines.size());
    blocks.append(lines.first().isEmpty() ? Block{Block::Kind::Text, {{Role::Label, label}}, {}}
                                          : labelled(label, lines.first()));
    for (qsizetype i = 1; i < lines.size(); ++i)
        blocks.append(lines[i].isEmpty() ? emptyLine() : Block{Block::Kind::Text, {{Role::Value, lines[i]}}, {}});
    return blocks;
}

} // namespace

TextStyle textStyle(Role role)
{
    switch (role) {
    case Role::Label:
        return {ChineseFonts::HeiTi, 12, QColor(Qt::red)};
    case Role::Heading:
        return {ChineseFonts::HeiTi, 18, QColor(Qt::black)};
    case Role::Value:
        break;
    }
    return {ChineseFonts::SongTi, 12, QColor(Qt::black)};
}

Block placeholder()
{
    return {Block::Kind::Text, {{Role::Value, QStringLiteral("【图片无法显示】")}}, {}};
}

qreal pictureRatio(qreal displayScale, qreal viewRatio)
{
    return std::max<qreal>(1, std::min(displayScale, viewRatio));
}

QList<Block> titlePart(const QString &topic)
{
    if (topic.isEmpty())
        return {};
    return {labelled(QStringLiteral("标题："), topic)};
}

QList<Block> bodyPart(const QString &content, const QString &keywords, const QList<Picture> &pictures)
{
    QList<Block> blocks;
    if (!content.isEmpty())
        blocks.append(labelled(QStringLiteral("内容："), content));
    if (!keywords.isEmpty())
        blocks.append(labelled(QStringLiteral("关键字："), keywords));
    for (const Picture &picture : pictures) {
        if (picture.number > 0)
            blocks.append({Block::Kind::Text, {{Role::Label, QStringLiteral("图片%1：").arg(picture.number)}}, {}});
        blocks.append({Block::Kind::Picture, {}, picture.key});
    }
    return blocks;
}

TextStyle documentNormalText()
{
    return {ChineseFonts::SongTi, 10.5, QColor()};
}

TextStyle documentTextStyle(Role role)
{
    if (role == Role::Heading)
        return {ChineseFonts::HeiTi, 18, QColor()};
    return {};
}

QString documentTitle()
{
    return QStringLiteral("背诵内容");
}

Block documentHeading()
{
    return {Block::Kind::Text, {{Role::Heading, documentTitle()}}, {}, true};
}

QList<Block> documentItem(int number, const QString &topic, const QString &keywords, const QString &content,
                          const QStringList &pictureKeys)
{
    QList<Block> blocks;
    if (topic.isEmpty())
        blocks.append({Block::Kind::Text, {{Role::Label, QStringLiteral("第%1题").arg(number)}}, {}});
    else
        blocks += labelledLines(QStringLiteral("第%1题：").arg(number), topic);
    for (Block &head : blocks)
        head.keepWithNext = true;
    if (!keywords.isEmpty())
        blocks += labelledLines(QStringLiteral("关键字："), keywords);
    if (!content.isEmpty())
        blocks += labelledLines(QStringLiteral("内容："), content);
    for (const QString &key : pictureKeys) {
        blocks.append({Block::Kind::Picture, {}, key});
        blocks.append(emptyLine());
    }
    blocks.append(emptyLine());
    return blocks;
}

} // namespace ReadingLayout
