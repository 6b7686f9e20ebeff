#pragma once

// Fixtures for the recognition tests: screen-sized text pictures rendered from known lines, the stored
// pictures with their texts, and the measure of how much of a text was read right.

#include "TextPicture.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace OcrFixture {

using TextPicture::characterAccuracy;
using TextPicture::withoutSpaces;
using TextPicture::LinePitch;
using TextPicture::Margin;
inline constexpr int Width = 700;

inline QStringList chineseLines()
{
    return {
        QStringLiteral("第一章 函数与极限"),
        QStringLiteral("设函数f(x)=2x+3，当x=5时，f(5)=13。"),
        QStringLiteral("学习是一件快乐的事情，每天坚持30分钟。"),
        QStringLiteral("细胞是生物体结构和功能的基本单位。"),
        QStringLiteral("请在2024年6月15日之前提交第3次作业。"),
        QStringLiteral("DNA分子的双螺旋结构由Watson和Crick提出。"),
        QStringLiteral("中华人民共和国成立于1949年10月1日。"),
        QStringLiteral("英语单词apple的意思是苹果，复数是apples。"),
    };
}

inline QStringList englishLines()
{
    return {
        QStringLiteral("Chapter 3: Cells and Energy"),
        QStringLiteral("The quick brown fox jumps over the lazy dog."),
        QStringLiteral("Water boils at 100 degrees Celsius at sea level."),
        QStringLiteral("Read pages 45 to 67 before the test on May 12."),
        QStringLiteral("Photosynthesis turns light into chemical energy."),
        QStringLiteral("The speed of light is about 300000 km per second."),
    };
}

inline QImage render(const QStringList &lines)
{
    return TextPicture::render(lines, QSize(Width, 2 * Margin + int(lines.size()) * LinePitch));
}

// The band of line `i` in the rendered picture (before enlargement).
inline QRect lineRect(int i)
{
    return QRect(0, Margin + i * LinePitch, Width, LinePitch);
}

inline QString dataPath(const QString &name)
{
    return QStringLiteral(ZORVENT_TEST_DATA "/ocr/") + name;
}

inline QImage load(const QString &name)
{
    return QImage(dataPath(name + QStringLiteral(".png")));
}

inline QStringList expectedLines(const QString &name)
{
    QFile file(dataPath(name + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace OcrFixture
