#include "store/ReadingLayout.h"

#include "platform/ChineseFonts.h"

namespace ReadingLayout {

namespace {

Block labelled(const QString &label, const QString &value)
{
    return {Block::Kind::Text, {{Role::Label, label}, {Role::Value, value}}, {}};
}

} // namespace

TextStyle textStyle(Role role)
{
    if (role == Role::Label)
        return {ChineseFonts::HeiTi, 12, QColor(Qt::red)};
    return {ChineseFonts::SongTi, 12, QColor(Qt::black)};
}

Block placeholder()
{
    return {Block::Kind::Text, {{Role::Value, QStringLiteral("【图片无法显示】")}}, {}};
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

} // namespace ReadingLayout
