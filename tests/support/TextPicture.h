#pragma once

// Pictures of known text for the recognition tests and benchmarks, and the measure of how much of a text
// was read right. Header-only, so that the benchmarks can use it without the test support library.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace TextPicture {

// Rendered like a screen shot of a text book: 16-pixel text, anti-aliased, black on white, lines 25
// pixels apart inside a margin of 12 pixels.
inline constexpr int PixelSize = 16;
inline constexpr int LinePitch = 25;
inline constexpr int Margin = 12;

inline QFont font()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(PixelSize);
    return font;
}

// `lines` from the top left of a white picture of `size`.
inline QImage render(const QStringList &lines, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(Margin, Margin + PixelSize + i * LinePitch, lines.at(i));
    return image;
}

// `text`, repeated as often as needed, broken into the lines that fill a picture of `size`.
inline QStringList pageLines(const QString &text, const QSize &size)
{
    const QFontMetrics metrics(font());
    QStringList lines;
    qsizetype at = 0;
    for (int baseline = Margin + PixelSize; baseline + 8 <= size.height() - Margin; baseline += LinePitch) {
        QString line;
        while (metrics.horizontalAdvance(line + text.at(at % text.size())) < size.width() - 2 * Margin)
            line += text.at(at++ % text.size());
        lines.append(line);
    }
    return lines;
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

} // namespace TextPicture
