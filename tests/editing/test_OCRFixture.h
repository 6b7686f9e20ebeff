#pragma once

// Fixtures for the recognition tests: screen-sized text pictures rendered from known lines, and the
// measure of how much of a text was read right.

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace OcrFixture {

// Rendered like a screen shot of a text book: 16-pixel text, anti-aliased, black on white.
inline constexpr int PixelSize = 16;
inline constexpr int LinePitch = 25;
inline constexpr int Margin = 12;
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
    QImage image(Width, 2 * Margin + int(lines.size()) * LinePitch, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(PixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(Margin, Margin + PixelSize + i * LinePitch, lines.at(i));
    return image;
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

inline QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

inline int editDistance(const QString &a, const QString &b)
{
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// Share of the expected characters read right: 1 - edit distance / expected length, both texts taken
// without white space (the keep-format text joins words without separators by design).
inline double characterAccuracy(const QString &expected, const QString &actual)
{
    const QString e = withoutSpaces(expected);
    const QString a = withoutSpaces(actual);
    if (e.isEmpty())
        return a.isEmpty() ? 1.0 : 0.0;
    return 1.0 - double(editDistance(e, a)) / double(e.size());
}

} // namespace OcrFixture
