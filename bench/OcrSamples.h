#pragma once

// Screen pictures of study material the recognition has never seen, rendered at run time from texts
// written for the benchmark: six CJK fonts of Debian's font packages, 12 to 20 pixels, black on white
// and dark grey on light grey, straight and leaning up to 2°, single lines and paragraphs, Chinese
// mixed with Latin words, digits, formulas and symbols.

#include "tests/support/TextPicture.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace OcrSamples {

// Written as a text book sets them: full-width punctuation in Chinese sentences, ASCII in formulas,
// code and English.
inline const QStringList &texts()
{
    static const QStringList all = {
        // 0 mathematics
        QStringLiteral("例1 已知函数f(x)=2x²+3x-5，求f(-2)的值。解：f(-2)=2×4-6-5=-3。注意当x≠0时，1/x才有意义。"),
        // 1 physics
        QStringLiteral("自由落体的加速度g约为9.8m/s²，物体从h=20m高处落下，所用时间t=√(2h/g)≈2.02s，落地速度v=gt。"),
        // 2 chemistry
        QStringLiteral("化学方程式2H2+O2=2H2O表示氢气在氧气中燃烧，该反应放出大量的热。氢气的密度约为0.09g/L，是最轻的气体。"),
        // 3 biology
        QStringLiteral("细胞膜的主要成分是脂质和蛋白质；DNA主要分布在细胞核中，RNA主要分布在细胞质中。线粒体是有氧呼吸的主要场所。"),
        // 4 English words
        QStringLiteral("Unit 3 单词表：abandon（放弃）、ability（能力）、absolute（绝对的）、academic（学术的）。例句：He made a big mistake."),
        // 5 history
        QStringLiteral("1919年5月4日，北京的学生举行游行示威，史称“五四运动”。这是中国新民主主义革命的开端，意义十分重大。"),
        // 6 programming
        QStringLiteral("在C++中，for (int i = 0; i < n; ++i) 表示循环n次；数组a[10]的下标从0到9，越界访问会出错。"),
        // 7 geography
        QStringLiteral("长江全长约6300千米，流域面积约180万平方千米。上海年平均气温为16℃左右，年降水量约1200mm。"),
        // 8 statistics
        QStringLiteral("正态分布N(μ,σ²)中，μ为均值，σ为标准差；当μ=0，σ=1时，称为标准正态分布，P(|X|<1.96)≈0.95。"),
        // 9 geometry
        QStringLiteral("在三角形ABC中，角A=60°，AB=AC=5cm，则BC=5cm，面积S=25√3/4 cm²，周长为15cm。"),
        // 10 classical prose
        QStringLiteral("学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？温故而知新，可以为师矣。"),
        // 11 exam instructions
        QStringLiteral("注意事项：1. 本试卷共8页，满分150分，考试时间120分钟。2. 答题前，请将姓名、准考证号填写清楚。"),
    };
    return all;
}

struct Sample
{
    QString name;
    QImage image;  // the capture, as the editor hands it on
    QString truth; // the drawn text, lines joined
};

struct Style
{
    const char *family;
    int pixelSize;
    bool grey;       // dark grey on light grey instead of black on white
    double tilt;     // degrees, clockwise
    int width;       // of the capture; 0: one line as wide as its text
    QList<int> text; // indices into texts(), drawn one after another
    int maxLines = 0; // 0: as many as the text needs
    int height = 0;   // of the capture, filled with as many lines as fit; 0: as the lines need
};

inline const QList<Style> &styles()
{
    static const QList<Style> all = {
        {"Noto Sans CJK SC", 16, false, 0.0, 700, {0, 1}},
        {"Noto Serif CJK SC", 14, true, 0.0, 600, {5, 10}},
        {"AR PL UKai CN", 18, false, 1.0, 800, {3, 2}},
        {"AR PL UMing CN", 13, true, 0.5, 520, {8, 9}},
        {"WenQuanYi Zen Hei", 12, false, 0.0, 600, {6, 7}},
        {"WenQuanYi Micro Hei", 15, true, 2.0, 900, {11, 0}},
        {"Noto Sans CJK SC", 20, true, -1.5, 1000, {4, 3}},
        {"Noto Serif CJK SC", 12, false, 0.0, 0, {9}, 1},
        {"AR PL UKai CN", 15, true, 0.0, 0, {10}, 1},
        {"AR PL UMing CN", 18, false, -2.0, 700, {1, 7}},
        {"WenQuanYi Zen Hei", 16, true, 1.5, 500, {2, 8}},
        {"WenQuanYi Micro Hei", 13, false, 0.0, 0, {4}, 1},
        {"Noto Sans CJK SC", 14, false, 0.0, 1000, {11, 5, 6, 1}, 7},
        {"Noto Serif CJK SC", 20, true, -0.5, 760, {6, 11}},
        {"AR PL UKai CN", 14, true, 0.0, 640, {5, 7}},
        {"WenQuanYi Zen Hei", 19, false, 1.0, 0, {0}, 1},
    };
    return all;
}

// Lays the text out in lines that fit `width` (a line may not start with closing punctuation, as a
// Chinese text setter would have it), draws it, and leans the finished picture by `tilt`.
inline Sample render(const Style &style)
{
    QFont font(QString::fromLatin1(style.family));
    font.setPixelSize(style.pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetrics metrics(font);
    const int margin = std::max(8, style.pixelSize / 2);
    const int pitch = int(std::lround(style.pixelSize * 1.6));
    QString text;
    for (int repeat = 0; repeat < (style.height > 0 ? 8 : 1); ++repeat) {
        for (int i : style.text)
            text += texts().at(i);
    }
    const int maxLines = style.height > 0 ? (style.height - 2 * margin) / pitch : style.maxLines;
    const int textWidth = style.width > 0 ? style.width - 2 * margin : metrics.horizontalAdvance(text) + 1;
    static const QString closing = QStringLiteral("，。、；：？！）”》,.;:?!)");
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > textWidth && !closing.contains(c)) {
            lines << line;
            line.clear();
            if (maxLines > 0 && lines.size() == maxLines)
                break;
        }
        if (!(line.isEmpty() && c == u' '))
            line += c;
    }
    if (!line.isEmpty() && (maxLines == 0 || lines.size() < maxLines))
        lines << line;

    const QColor paper = style.grey ? QColor(0xe4, 0xe4, 0xe4) : QColor(Qt::white);
    const QColor ink = style.grey ? QColor(0x40, 0x40, 0x40) : QColor(Qt::black);
    const int width = style.width > 0 ? style.width : textWidth + 2 * margin;
    const int height = style.height > 0 ? style.height : 2 * margin + int(lines.size()) * pitch;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(paper);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(ink);
        const int ascent = (pitch + metrics.ascent() - metrics.descent()) / 2;
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(margin, margin + i * pitch + ascent, lines.at(i));
    }
    if (style.tilt != 0.0) {
        // Leaned as a photographed or scanned page is, on a canvas of the same size and paper.
        QImage leaning(image.size(), QImage::Format_RGB32);
        leaning.fill(paper);
        QPainter painter(&leaning);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(image.width() / 2.0, image.height() / 2.0);
        painter.rotate(style.tilt);
        painter.translate(-image.width() / 2.0, -image.height() / 2.0);
        painter.drawImage(0, 0, image);
        painter.end();
        image = leaning;
    }

    Sample sample;
    sample.image = image;
    sample.truth = lines.join(QString());
    const QString family = QString::fromLatin1(style.family).section(QLatin1Char(' '), 0, -1);
    sample.name = QStringLiteral("%1 %2px %3 %4° %5")
                      .arg(family)
                      .arg(style.pixelSize)
                      .arg(style.grey ? QStringLiteral("grey") : QStringLiteral("black"))
                      .arg(style.tilt)
                      .arg(lines.size() == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines.size()));
    return sample;
}

// Screen regions of 1000 × 200 pixels full of text, for timing: one per font, sizes, grounds and
// leans varied.
inline const QList<Style> &regions()
{
    static const QList<Style> all = {
        {"Noto Sans CJK SC", 16, false, 0.0, 1000, {0, 5, 3}, 0, 200},
        {"Noto Serif CJK SC", 14, true, 0.0, 1000, {10, 1, 6}, 0, 200},
        {"AR PL UKai CN", 18, false, 1.0, 1000, {2, 11, 4}, 0, 200},
        {"AR PL UMing CN", 13, true, 0.0, 1000, {7, 8, 9}, 0, 200},
        {"WenQuanYi Zen Hei", 12, false, -2.0, 1000, {3, 0, 10}, 0, 200},
        {"WenQuanYi Micro Hei", 20, true, 0.5, 1000, {5, 6, 2}, 0, 200},
    };
    return all;
}

inline QList<Sample> all()
{
    QList<Sample> samples;
    for (const Style &style : styles())
        samples << render(style);
    return samples;
}

// Whether every font the samples name is installed (a missing one would fall back and mislead).
inline QStringList missingFonts()
{
    QStringList missing;
    const QStringList families = QFontDatabase::families();
    for (const Style &style : styles()) {
        const QString family = QString::fromLatin1(style.family);
        if (!families.contains(family) && !missing.contains(family))
            missing << family;
    }
    return missing;
}

// 1 − edit distance ÷ length, in percent, white space removed from both.
inline double accuracyPercent(const QString &expected, const QString &actual)
{
    return 100.0 * TextPicture::characterAccuracy(expected, actual);
}

} // namespace OcrSamples
