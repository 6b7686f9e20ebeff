#pragma once

// Pictures of study material the recognition has never seen, rendered at run time from texts written for
// the benchmark, and the measures of how much of a text was read right.
//
// - Paragraphs: six CJK fonts of Debian's font packages, 11 to 20 pixels, black on white and dark grey on
//   light grey, straight and leaning up to 2°, tight and loose spacing, Chinese mixed with Latin words,
//   digits, formulas, symbols.
// - What screens hold around the text: web pages (a heading on a dark bar or over a rule, an underlined
//   link, a framed box, a window's edge, a scroll bar) at display scale 1 and 2, tables with and without
//   rules, formulas with superscripts, 11 and 12 pixel text with sub-pixel smoothing, coloured grounds,
//   small text in a 1-pixel frame.
// - Photographs of a page: leaning, unevenly lit, dark in the corners, a little blurred and noisy.
// - Single lines cut as a learner cuts them: tight, the first character at the left edge.
// The second half of the paragraphs and of the screens (from "exercise page" on) was drawn as a
// hold-out: the recognition was measured on it only after it was built on the first half.

#include "tests/support/TextPicture.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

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
        // 12 a web page's news
        QStringLiteral("本周的复习重点是第四单元的阅读理解，请同学们每天朗读课文两遍，并完成练习册第23页至第25页的习题。"),
        // 13 an encyclopaedia entry
        QStringLiteral("光合作用是绿色植物利用光能，把二氧化碳和水合成有机物并释放氧气的过程，主要在叶绿体中进行。"),
        // 14 a teacher's note
        QStringLiteral("期中考试安排在11月8日（周三）上午，地点为三楼报告厅。请带好2B铅笔、橡皮和黑色签字笔。"),
        // 15 units and ranges
        QStringLiteral("人体正常体温约为36～37℃，心率每分钟60～100次（成人）；若超过38.5℃，应及时就医。"),
        // 16 vocabulary in brackets
        QStringLiteral("重点词汇：photosynthesis（光合作用），chlorophyll（叶绿素），oxygen（氧气），carbon dioxide（二氧化碳）。"),
        // 17 reading
        QStringLiteral("阅读下面的短文，回答第1～5题。春天来了，田野里的油菜花开得金黄一片，蜜蜂在花丛中忙个不停。"),
        // 18 astronomy
        QStringLiteral("地球绕太阳公转一周约需365天，同时绕地轴自转，自转一周约为24小时，由此产生了昼夜交替的现象。"),
        // 19 literature
        QStringLiteral("《红楼梦》是清代作家曹雪芹创作的长篇小说，被誉为中国古典小说的巅峰之作，书中人物众多，情节复杂。"),
        // 20 sequences
        QStringLiteral("已知等差数列{an}的首项a1=3，公差d=2，求前10项的和S10。解：S10=10×3+45×2=120。"),
        // 21 electricity
        QStringLiteral("电流I=U/R，当电压U=6V，电阻R=3Ω时，电流为2A；若电阻加倍，则电流减半。"),
        // 22 environment
        QStringLiteral("酸雨的pH值小于5.6，主要由二氧化硫和氮氧化物造成，会腐蚀建筑物并危害森林和湖泊中的生物。"),
        // 23 writing
        QStringLiteral("请用“虽然……但是……”造句，并注意标点符号的正确使用；每句不少于15个字。"),
        // 24 English and Chinese
        QStringLiteral("The Great Wall is more than 2000 years old. 长城是世界上最伟大的建筑工程之一。"),
        // 25 modern history
        QStringLiteral("第二次世界大战于1945年结束，联合国随后成立，总部设在美国纽约，目前共有193个会员国。"),
        // 26 physics of water
        QStringLiteral("水的沸点在标准大气压下为100℃，冰的熔点为0℃；海拔越高，水的沸点越低。"),
        // 27 study advice
        QStringLiteral("学习方法：先预习，再听讲，最后复习。遇到不懂的问题要及时向老师请教，不要拖延。"),
    };
    return all;
}

struct Sample
{
    QString name;
    QImage image;  // the capture, as the editor hands it on
    QString truth; // the drawn text, lines joined
    QString kind;  // what the picture shows besides text
};

// ---- Paragraphs --------------------------------------------------------------------------------------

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
    double pitch = 1.6; // line distance in font sizes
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
        // tight and loose spacing
        {"Noto Sans CJK SC", 15, false, 0.0, 620, {12, 13}, 0, 0, 1.12},
        {"WenQuanYi Micro Hei", 14, false, 0.0, 560, {14, 16}, 0, 0, 1.18},
        {"AR PL UMing CN", 16, false, 0.0, 600, {15, 17}, 0, 0, 2.3},
        {"AR PL UKai CN", 16, false, 0.0, 560, {19, 20}, 0, 0, 1.1},
        {"AR PL UMing CN", 15, false, 0.0, 560, {21, 22}, 0, 0, 2.1},
        {"Noto Sans CJK SC", 12, true, 0.0, 560, {24, 25}},
        {"WenQuanYi Micro Hei", 11, false, 0.0, 560, {20, 21}},
        {"Noto Serif CJK SC", 18, false, 0.0, 560, {18, 19}},
    };
    return all;
}

inline QFont font(const QString &family, int pixelSize, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// `text` broken into lines no wider than `width` in `metrics`; a line may not start with closing
// punctuation, as a Chinese text setter would have it. At most `maxLines` lines when it is above 0.
inline QStringList breakLines(const QString &text, const QFontMetrics &metrics, int width, int maxLines = 0)
{
    static const QString closing = QStringLiteral("，。、；：？！）”》,.;:?!)");
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width && !closing.contains(c)) {
            lines << line;
            line.clear();
            if (maxLines > 0 && lines.size() == maxLines)
                return lines;
        }
        if (!(line.isEmpty() && c == u' '))
            line += c;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// `image` turned by `degrees` about its centre on a canvas of the same size filled with `paper`.
inline QImage leaned(const QImage &image, double degrees, const QColor &paper)
{
    QImage leaning(image.size(), QImage::Format_RGB32);
    leaning.fill(paper);
    QPainter painter(&leaning);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-image.width() / 2.0, -image.height() / 2.0);
    painter.drawImage(0, 0, image);
    return leaning;
}

// Lays the text out in lines that fit the width, draws it, and leans the finished picture.
inline Sample render(const Style &style)
{
    const QFont f = font(QString::fromLatin1(style.family), style.pixelSize);
    const QFontMetrics metrics(f);
    const int margin = std::max(8, style.pixelSize / 2);
    const int pitch = int(std::lround(style.pixelSize * style.pitch));
    QString text;
    for (int repeat = 0; repeat < (style.height > 0 ? 8 : 1); ++repeat) {
        for (int i : style.text)
            text += texts().at(i);
    }
    const int maxLines = style.height > 0 ? (style.height - 2 * margin) / pitch : style.maxLines;
    const int textWidth = style.width > 0 ? style.width - 2 * margin : metrics.horizontalAdvance(text) + 1;
    const QStringList lines = breakLines(text, metrics, textWidth, maxLines);

    const QColor paper = style.grey ? QColor(0xe4, 0xe4, 0xe4) : QColor(Qt::white);
    const QColor ink = style.grey ? QColor(0x40, 0x40, 0x40) : QColor(Qt::black);
    const int width = style.width > 0 ? style.width : textWidth + 2 * margin;
    const int height = style.height > 0 ? style.height : 2 * margin + int(lines.size()) * pitch;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(paper);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(f);
        painter.setPen(ink);
        const int ascent = (pitch + metrics.ascent() - metrics.descent()) / 2;
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(margin, margin + i * pitch + ascent, lines.at(i));
    }
    if (style.tilt != 0.0)
        image = leaned(image, style.tilt, paper);

    Sample sample;
    sample.image = image;
    sample.truth = lines.join(QString());
    sample.kind = style.pitch < 1.3 ? QStringLiteral("tight") : style.pitch > 2 ? QStringLiteral("loose") : QStringLiteral("paragraph");
    sample.name = QStringLiteral("%1 %2px %3 %4° %5")
                      .arg(QString::fromLatin1(style.family))
                      .arg(style.pixelSize)
                      .arg(style.grey ? QStringLiteral("grey") : QStringLiteral("black"))
                      .arg(style.tilt)
                      .arg(lines.size() == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines.size()));
    return sample;
}

// ---- What screens hold around text ---------------------------------------------------------------------

// A page drawn in logical pixels at a display scale: texts in lines, and the truth in reading order.
class Canvas
{
public:
    Canvas(int width, int height, int scale, const QColor &ground = Qt::white)
        : m_image(width * scale, height * scale, QImage::Format_RGB32)
        , m_painter(&m_image)
    {
        m_image.fill(ground);
        m_painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
        m_painter.scale(scale, scale);
    }

    QPainter &painter() { return m_painter; }

    // Draws `text` broken into lines within `box` from its top; returns the y below the last line.
    int paragraph(const QString &text, const QRect &box, const QFont &f, const QColor &ink, double pitch = 1.6,
                  bool read = true)
    {
        m_painter.setFont(f);
        m_painter.setPen(ink);
        const QFontMetrics metrics(f);
        const int step = int(std::lround(f.pixelSize() * pitch));
        const QStringList lines = breakLines(text, metrics, box.width());
        int y = box.top();
        for (const QString &line : lines) {
            m_painter.drawText(box.left(), y + (step + metrics.ascent() - metrics.descent()) / 2, line);
            y += step;
        }
        if (read)
            m_truth += lines.join(QString());
        return y;
    }

    // One line at (x, baseline), parts drawn one after another: each with its own font, colour and
    // underline.
    struct Part
    {
        QString text;
        QColor ink = Qt::black;
        bool underline = false;
    };
    void line(int x, int baseline, const QFont &f, const QList<Part> &parts)
    {
        for (const Part &part : parts) {
            QFont partFont = f;
            partFont.setUnderline(part.underline);
            m_painter.setFont(partFont);
            m_painter.setPen(part.ink);
            m_painter.drawText(x, baseline, part.text);
            x += QFontMetrics(partFont).horizontalAdvance(part.text);
            m_truth += part.text;
        }
    }

    void read(const QString &text) { m_truth += text; }

    // The picture and its truth, once everything is drawn.
    Sample finish(const QString &kind, const QString &name)
    {
        m_painter.end();
        Sample sample;
        sample.image = m_image;
        sample.truth = m_truth;
        sample.kind = kind;
        sample.name = name;
        return sample;
    }

private:
    QImage m_image;
    QPainter m_painter;
    QString m_truth;
};

// A page of a learning web site: the window's left edge, a heading on a coloured bar, a rule, paragraphs
// with an underlined link, a framed box of notes, and a scroll bar with its thumb at the right.
inline Sample webPage(int scale, const char *family)
{
    const int width = 760;
    const int height = 470;
    Canvas canvas(width, height, scale);
    QPainter &p = canvas.painter();
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.drawLine(QPointF(0.5, 0), QPointF(0.5, height));
    p.fillRect(QRect(14, 12, width - 48, 34), QColor(0x2b, 0x57, 0x9a));
    canvas.paragraph(QStringLiteral("第三单元 生物与环境"), QRect(26, 14, 500, 30), font(family, 20, true), Qt::white, 1.5);
    const QFont body = font(family, 15);
    int y = canvas.paragraph(texts().at(13), QRect(26, 60, width - 80, 200), body, QColor(0x22, 0x22, 0x22));
    const QFontMetrics metrics(body);
    const int baseline = y + (24 + metrics.ascent() - metrics.descent()) / 2;
    canvas.line(26, baseline, body,
                {{QStringLiteral("更多内容请")}, {QStringLiteral("点击这里查看课本第52页的图解"), QColor(0x1a, 0x0d, 0xab), true},
                 {QStringLiteral("，或下载复习提纲。")}});
    y += 24 + 10;
    p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
    p.drawLine(QPointF(20, y + 0.5), QPointF(width - 34, y + 0.5));
    y += 12;
    y = canvas.paragraph(texts().at(12), QRect(26, y, width - 80, 200), body, QColor(0x22, 0x22, 0x22));
    const QRect box(26, y + 8, width - 90, 78);
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    p.setBrush(QColor(0xfa, 0xfa, 0xf0));
    p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    canvas.paragraph(texts().at(14), box.adjusted(10, 8, -10, -8), font(family, 14), Qt::black, 1.55);
    // The scroll bar: a light track and a darker thumb.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf1, 0xf1, 0xf1));
    p.drawRect(QRect(width - 16, 0, 16, height));
    p.setBrush(QColor(0xa8, 0xa8, 0xa8));
    p.drawRoundedRect(QRectF(width - 13, 40, 10, 150), 5, 5);
    return canvas.finish(QStringLiteral("web page"),
                         QStringLiteral("web page %1 scale %2").arg(QString::fromLatin1(family)).arg(scale));
}

// A table of facts, with a ruled grid and a shaded head row, or aligned in columns without rules.
inline Sample table(bool ruled, const char *family, int pixelSize)
{
    const QList<QStringList> rows = {
        {QStringLiteral("元素"), QStringLiteral("符号"), QStringLiteral("相对原子质量"), QStringLiteral("常见化合价")},
        {QStringLiteral("氢"), QStringLiteral("H"), QStringLiteral("1.008"), QStringLiteral("+1")},
        {QStringLiteral("碳"), QStringLiteral("C"), QStringLiteral("12.01"), QStringLiteral("+2、+4")},
        {QStringLiteral("氧"), QStringLiteral("O"), QStringLiteral("16.00"), QStringLiteral("-2")},
        {QStringLiteral("钠"), QStringLiteral("Na"), QStringLiteral("22.99"), QStringLiteral("+1")},
        {QStringLiteral("氯"), QStringLiteral("Cl"), QStringLiteral("35.45"), QStringLiteral("-1、+5、+7")},
    };
    const QList<int> widths = {90, 80, 150, 150};
    const int rowHeight = pixelSize * 2;
    const int width = 40 + 470;
    const int height = 30 + rowHeight * int(rows.size());
    Canvas canvas(width, height, 1);
    QPainter &p = canvas.painter();
    const QFont body = font(family, pixelSize);
    const QFont head = font(family, pixelSize, true);
    const QFontMetrics metrics(body);
    if (ruled)
        p.fillRect(QRect(20, 15, 470, rowHeight), QColor(0xe8, 0xee, 0xf6));
    for (int r = 0; r < rows.size(); ++r) {
        int x = 20;
        for (int c = 0; c < rows[r].size(); ++c) {
            const int baseline = 15 + r * rowHeight + (rowHeight + metrics.ascent() - metrics.descent()) / 2;
            canvas.line(x + 8, baseline, r == 0 ? head : body, {{rows[r][c]}});
            x += widths[c];
        }
    }
    if (ruled) {
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        for (int r = 0; r <= rows.size(); ++r)
            p.drawLine(QPointF(20, 15 + r * rowHeight + 0.5), QPointF(490, 15 + r * rowHeight + 0.5));
        int x = 20;
        for (int c = 0; c <= widths.size(); ++c) {
            p.drawLine(QPointF(x + 0.5, 15), QPointF(x + 0.5, 15 + rowHeight * rows.size()));
            if (c < widths.size())
                x += widths[c];
        }
    }
    const QString kind = ruled ? QStringLiteral("ruled table") : QStringLiteral("table");
    return canvas.finish(kind, QStringLiteral("%1 %2 %3px").arg(kind, QString::fromLatin1(family)).arg(pixelSize));
}

// An exercise with powers set as superscripts, numbered lines and an answer line.
inline Sample formulas(const char *family, int pixelSize)
{
    Canvas canvas(640, 10 + pixelSize * 2 * 4, 1);
    const QFont body = font(family, pixelSize);
    const QFont small = font(family, pixelSize * 6 / 10);
    const QFontMetrics metrics(body);
    QPainter &p = canvas.painter();
    // Each line: pieces of normal text and raised powers.
    const QList<QList<std::pair<QString, bool>>> lines = {
        {{QStringLiteral("1. 解方程：x"), false}, {QStringLiteral("2"), true}, {QStringLiteral("-5x+6=0，得x=2或x=3。"), false}},
        {{QStringLiteral("2. 已知a"), false}, {QStringLiteral("2"), true}, {QStringLiteral("+b"), false}, {QStringLiteral("2"), true},
         {QStringLiteral("=25，a+b=7，求ab的值。"), false}},
        {{QStringLiteral("3. 计算：(2"), false}, {QStringLiteral("3"), true}, {QStringLiteral("-3"), false}, {QStringLiteral("2"), true},
         {QStringLiteral(")×10=-10。"), false}},
        {{QStringLiteral("4. 圆的面积S=πr"), false}, {QStringLiteral("2"), true}, {QStringLiteral("，当r=3时，S≈28.27。"), false}},
    };
    for (int i = 0; i < lines.size(); ++i) {
        int x = 16;
        const int baseline = 10 + i * pixelSize * 2 + metrics.ascent();
        for (const auto &[text, raised] : lines[i]) {
            p.setFont(raised ? small : body);
            p.setPen(Qt::black);
            p.drawText(x, raised ? baseline - pixelSize * 4 / 10 : baseline, text);
            x += QFontMetrics(raised ? small : body).horizontalAdvance(text);
            canvas.read(text);
        }
    }
    return canvas.finish(QStringLiteral("formulas"),
                         QStringLiteral("formulas %1 %2px").arg(QString::fromLatin1(family)).arg(pixelSize));
}

// Small text with sub-pixel smoothing as an LCD screen shows it: drawn three times as wide, each pixel's
// red, green and blue taken from its three thirds.
inline Sample subpixelText(const char *family, int pixelSize)
{
    const QFont f = font(family, pixelSize);
    const QFontMetrics metrics(f);
    const QStringList lines = breakLines(texts().at(3) + texts().at(16), metrics, 480);
    const int pitch = pixelSize * 3 / 2;
    const int width = 500;
    const int height = 12 + pitch * int(lines.size());
    QImage wide(3 * width, height, QImage::Format_Grayscale8);
    wide.fill(255);
    {
        QPainter painter(&wide);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(3.0, 1.0);
        painter.setFont(f);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(10, 6 + i * pitch + metrics.ascent(), lines[i]);
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *from = wide.constScanLine(y);
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A light filter over neighbouring thirds, as the smoothing of a screen does.
            const auto third = [&](int i) {
                const int at = std::clamp(3 * x + i, 0, 3 * width - 1);
                const int before = std::clamp(at - 1, 0, 3 * width - 1);
                const int after = std::clamp(at + 1, 0, 3 * width - 1);
                return (from[before] + 2 * from[at] + from[after]) / 4;
            };
            to[x] = qRgb(third(0), third(1), third(2));
        }
    }
    Sample sample;
    sample.image = image;
    sample.truth = lines.join(QString());
    sample.kind = QStringLiteral("sub-pixel");
    sample.name = QStringLiteral("sub-pixel %1 %2px").arg(QString::fromLatin1(family)).arg(pixelSize);
    return sample;
}

// Notes on coloured grounds: a pale yellow note, a green hint, and a bold heading on a dark bar.
inline Sample colouredGrounds(const char *family, int pixelSize)
{
    const int width = 620;
    Canvas canvas(width, 270, 1, QColor(0xfd, 0xf6, 0xe3));
    QPainter &p = canvas.painter();
    p.fillRect(QRect(0, 0, width, 40), QColor(0x6a, 0x1b, 0x1b));
    canvas.paragraph(QStringLiteral("课堂笔记：第七课"), QRect(14, 6, 400, 30), font(family, 18, true), QColor(0xff, 0xf0, 0xc0), 1.5);
    int y = canvas.paragraph(texts().at(5), QRect(14, 52, width - 28, 200), font(family, pixelSize), QColor(0x5b, 0x3a, 0x1a));
    p.fillRect(QRect(8, y + 6, width - 16, 270 - y - 12), QColor(0xdf, 0xf0, 0xd8));
    canvas.paragraph(texts().at(17), QRect(14, y + 12, width - 28, 200), font(family, pixelSize, true), QColor(0x1e, 0x5b, 0x1e));
    return canvas.finish(QStringLiteral("coloured"),
                         QStringLiteral("coloured grounds %1 %2px").arg(QString::fromLatin1(family)).arg(pixelSize));
}

// Small text in a box drawn by a 1-pixel frame close around it, captured with the frame.
inline Sample framedSmallText(const char *family, int pixelSize)
{
    const QFont f = font(family, pixelSize);
    const QFontMetrics metrics(f);
    const QStringList lines = breakLines(texts().at(11) + texts().at(15), metrics, 400);
    const int pitch = pixelSize * 3 / 2;
    const int height = 8 + pitch * int(lines.size());
    Canvas canvas(420, height + 6, 1);
    QPainter &p = canvas.painter();
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.drawRect(QRectF(2.5, 2.5, 414, height));
    canvas.paragraph(lines.join(QString()), QRect(8, 6, 404, height), f, Qt::black, 1.5);
    return canvas.finish(QStringLiteral("frame"),
                         QStringLiteral("framed %1 %2px").arg(QString::fromLatin1(family)).arg(pixelSize));
}

// A photograph of a printed page: leaning, lit from one side so that the far corners are dark, a little
// blurred, with sensor noise, on a dark desk.
inline Sample photographedPage(const char *family, double tilt, int seed)
{
    const QFont f = font(family, 22);
    const QFontMetrics metrics(f);
    const QStringList lines = breakLines(texts().at(seed % 2 ? 10 : 13) + texts().at(seed % 2 ? 3 : 5), metrics, 660);
    QImage page(720, 60 + 38 * int(lines.size()), QImage::Format_RGB32);
    page.fill(QColor(0xf4, 0xf1, 0xe8));
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(f);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(30, 30 + i * 38 + metrics.ascent(), lines[i]);
    }
    QImage photo(page.width() + 80, page.height() + 80, QImage::Format_RGB32);
    photo.fill(QColor(0x3a, 0x30, 0x28));
    {
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(photo.width() / 2.0, photo.height() / 2.0);
        painter.rotate(tilt);
        painter.translate(-page.width() / 2.0, -page.height() / 2.0);
        painter.drawImage(0, 0, page);
    }
    // Light from the upper left, falling off towards the far corner; a soft blur; noise.
    QRandomGenerator random{quint32(seed)};
    QImage lit(photo.size(), QImage::Format_RGB32);
    const double diagonal = std::hypot(photo.width(), photo.height());
    for (int y = 0; y < photo.height(); ++y) {
        auto *to = reinterpret_cast<QRgb *>(lit.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb c = photo.pixel(std::clamp(x + dx, 0, photo.width() - 1), std::clamp(y + dy, 0, photo.height() - 1));
                    const int weight = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1);
                    r += qRed(c) * weight;
                    g += qGreen(c) * weight;
                    b += qBlue(c) * weight;
                }
            }
            const double light = 1.0 - 0.55 * std::pow(std::hypot(x, y) / diagonal, 1.6);
            const int n = random.bounded(13) - 6;
            to[x] = qRgb(std::clamp(int(r / 16 * light) + n, 0, 255), std::clamp(int(g / 16 * light) + n, 0, 255),
                         std::clamp(int(b / 16 * light * 0.95) + n, 0, 255));
        }
    }
    Sample sample;
    sample.image = lit;
    sample.truth = lines.join(QString());
    sample.kind = QStringLiteral("photo");
    sample.name = QStringLiteral("photo of a page %1 %2°").arg(QString::fromLatin1(family)).arg(tilt);
    return sample;
}

// A page of exercises on a learning site: a heading over a thick rule, paragraphs with a link, a
// scroll bar and the window's edge.
inline Sample exercisePage(int scale, const char *family)
{
    const int width = 700;
    const int height = 360;
    Canvas canvas(width, height, scale);
    QPainter &p = canvas.painter();
    canvas.paragraph(QStringLiteral("课后练习与答案解析"), QRect(20, 10, 500, 30), font(family, 19, true), QColor(0x20, 0x40, 0x80), 1.5);
    p.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 2));
    p.drawLine(QPointF(20, 42), QPointF(width - 40, 42));
    const QFont body = font(family, 14);
    int y = canvas.paragraph(texts().at(18), QRect(20, 52, width - 70, 200), body, QColor(0x33, 0x33, 0x33), 1.7);
    const QFontMetrics metrics(body);
    canvas.line(20, y + (24 + metrics.ascent() - metrics.descent()) / 2, body,
                {{QStringLiteral("参考资料：")}, {QStringLiteral("天文学基础知识第三章"), QColor(0x06, 0x45, 0xad), true},
                 {QStringLiteral("。")}});
    y += 34;
    canvas.paragraph(texts().at(25), QRect(20, y, width - 70, 200), body, QColor(0x33, 0x33, 0x33), 1.7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe6, 0xe6, 0xe6));
    p.drawRect(QRect(width - 12, 0, 12, height));
    p.setBrush(QColor(0x88, 0x88, 0x88));
    p.drawRect(QRect(width - 10, 100, 8, 120));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(QPointF(0.5, 0), QPointF(0.5, height));
    return canvas.finish(QStringLiteral("web page"),
                         QStringLiteral("exercise page %1 scale %2").arg(QString::fromLatin1(family)).arg(scale));
}

// A timetable, ruled or in plain columns.
inline Sample timetable(bool ruled, const char *family)
{
    const QList<QStringList> rows = {
        {QStringLiteral("节次"), QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三")},
        {QStringLiteral("第1节"), QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")},
        {QStringLiteral("第2节"), QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物")},
        {QStringLiteral("第3节"), QStringLiteral("历史"), QStringLiteral("地理"), QStringLiteral("体育")},
        {QStringLiteral("第4节"), QStringLiteral("音乐"), QStringLiteral("美术"), QStringLiteral("自习")},
    };
    const int rowHeight = 30;
    const int columnWidth = 100;
    Canvas canvas(440, 20 + rowHeight * int(rows.size()), 1);
    QPainter &p = canvas.painter();
    const QFont f = font(family, 15);
    const QFontMetrics metrics(f);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            canvas.line(30 + c * columnWidth, 10 + r * rowHeight + (rowHeight + metrics.ascent() - metrics.descent()) / 2, f,
                        {{rows[r][c]}});
    }
    if (ruled) {
        p.setPen(QColor(0x55, 0x55, 0x55));
        for (int r = 0; r <= rows.size(); ++r)
            p.drawLine(QPointF(20, 10.5 + r * rowHeight), QPointF(420, 10.5 + r * rowHeight));
        for (int c = 0; c <= 4; ++c)
            p.drawLine(QPointF(20.5 + c * columnWidth, 10), QPointF(20.5 + c * columnWidth, 10 + rowHeight * rows.size()));
    }
    const QString kind = ruled ? QStringLiteral("ruled table") : QStringLiteral("table");
    return canvas.finish(kind, QStringLiteral("timetable %1 %2").arg(kind, QString::fromLatin1(family)));
}

// Key points under a heading on a dark bar, the second paragraph bold on a yellow note.
inline Sample keyPoints(const char *family)
{
    Canvas canvas(600, 230, 1, QColor(0xe8, 0xf4, 0xfd));
    QPainter &p = canvas.painter();
    p.fillRect(QRect(0, 0, 600, 36), QColor(0x1f, 0x6f, 0x3f));
    canvas.paragraph(QStringLiteral("知识要点"), QRect(12, 4, 300, 30), font(family, 18, true), Qt::white, 1.5);
    const int y = canvas.paragraph(texts().at(22), QRect(12, 46, 576, 200), font(family, 15), QColor(0x10, 0x30, 0x60));
    p.fillRect(QRect(6, y + 4, 588, 230 - y - 10), QColor(0xff, 0xf3, 0xcd));
    canvas.paragraph(texts().at(27), QRect(12, y + 10, 576, 200), font(family, 15, true), QColor(0x85, 0x4d, 0x0e));
    return canvas.finish(QStringLiteral("coloured"), QStringLiteral("key points %1").arg(QString::fromLatin1(family)));
}

// Three short exercises with squares set as superscripts.
inline Sample squares(const char *family)
{
    Canvas canvas(600, 110, 1);
    const QFont body = font(family, 16);
    const QFont small = font(family, 10);
    const QFontMetrics metrics(body);
    QPainter &p = canvas.painter();
    const QList<QList<std::pair<QString, bool>>> lines = {
        {{QStringLiteral("1. 若x"), false}, {QStringLiteral("2"), true}, {QStringLiteral("=16，则x=±4。"), false}},
        {{QStringLiteral("2. 化简：(a+b)"), false}, {QStringLiteral("2"), true}, {QStringLiteral("-(a-b)"), false},
         {QStringLiteral("2"), true}, {QStringLiteral("=4ab。"), false}},
        {{QStringLiteral("3. 函数y=3x+1的图像经过点(0,1)和(1,4)。"), false}},
    };
    for (int i = 0; i < lines.size(); ++i) {
        int x = 12;
        const int baseline = 10 + i * 32 + metrics.ascent();
        for (const auto &[text, raised] : lines[i]) {
            p.setFont(raised ? small : body);
            p.setPen(Qt::black);
            p.drawText(x, raised ? baseline - 7 : baseline, text);
            x += QFontMetrics(raised ? small : body).horizontalAdvance(text);
            canvas.read(text);
        }
    }
    return canvas.finish(QStringLiteral("formulas"), QStringLiteral("squares %1").arg(QString::fromLatin1(family)));
}

// The pictures of what screens hold around text, in a fixed order, each drawn when asked for.
inline const QList<std::function<Sample()>> &screens()
{
    static const QList<std::function<Sample()>> all = {
        [] { return webPage(1, "Noto Sans CJK SC"); },
        [] { return webPage(2, "Noto Sans CJK SC"); },
        [] { return webPage(1, "WenQuanYi Micro Hei"); },
        [] { return webPage(2, "WenQuanYi Zen Hei"); },
        [] { return table(true, "Noto Sans CJK SC", 14); },
        [] { return table(false, "WenQuanYi Micro Hei", 15); },
        [] { return table(true, "AR PL UMing CN", 16); },
        [] { return formulas("Noto Serif CJK SC", 16); },
        [] { return formulas("WenQuanYi Zen Hei", 14); },
        [] { return subpixelText("Noto Sans CJK SC", 12); },
        [] { return subpixelText("WenQuanYi Micro Hei", 11); },
        [] { return colouredGrounds("Noto Sans CJK SC", 15); },
        [] { return colouredGrounds("AR PL UKai CN", 16); },
        [] { return framedSmallText("Noto Sans CJK SC", 11); },
        [] { return framedSmallText("WenQuanYi Zen Hei", 12); },
        [] { return photographedPage("Noto Serif CJK SC", 1.5, 1); },
        [] { return photographedPage("AR PL UMing CN", -2.5, 2); },
        [] { return exercisePage(1, "Noto Serif CJK SC"); },
        [] { return exercisePage(2, "Noto Serif CJK SC"); },
        [] { return exercisePage(1, "WenQuanYi Zen Hei"); },
        [] { return exercisePage(2, "AR PL UMing CN"); },
        [] { return timetable(true, "WenQuanYi Zen Hei"); },
        [] { return timetable(false, "Noto Sans CJK SC"); },
        [] { return timetable(true, "AR PL UKai CN"); },
        [] { return subpixelText("AR PL UMing CN", 12); },
        [] { return subpixelText("Noto Serif CJK SC", 11); },
        [] { return keyPoints("Noto Sans CJK SC"); },
        [] { return keyPoints("WenQuanYi Micro Hei"); },
        [] { return framedSmallText("AR PL UMing CN", 12); },
        [] { return squares("Noto Sans CJK SC"); },
        [] { return squares("AR PL UKai CN"); },
        [] { return photographedPage("WenQuanYi Zen Hei", 2.0, 5); },
        [] { return photographedPage("AR PL UKai CN", -1.0, 6); },
    };
    return all;
}

// ---- Single lines ----------------------------------------------------------------------------------------

inline const QStringList &singleLineTexts()
{
    static const QStringList all = {
        QStringLiteral("第二行文字的内容"),
        QStringLiteral("二氧化碳能使澄清石灰水变浑浊"),
        QStringLiteral("下列说法正确的是"),
        QStringLiteral("一元二次方程的解法"),
        QStringLiteral("三角形的内角和等于180°"),
        QStringLiteral("第5题 选择题（每题3分）"),
        QStringLiteral("氧气的化学式是O2"),
        QStringLiteral("一年有十二个月"),
        QStringLiteral("请写出下面词语的拼音"),
        QStringLiteral("小明每天步行2千米上学"),
        QStringLiteral("Lesson 7 课文翻译"),
        QStringLiteral("十一月的天气很冷"),
        QStringLiteral("人口分布不均匀"),
        QStringLiteral("二十四节气歌"),
        QStringLiteral("答案：C"),
        QStringLiteral("一、填空题"),
    };
    return all;
}

inline const QStringList &singleLineFamilies()
{
    static const QStringList all = {QStringLiteral("Noto Sans CJK SC"),   QStringLiteral("Noto Serif CJK SC"),
                                    QStringLiteral("WenQuanYi Zen Hei"),  QStringLiteral("WenQuanYi Micro Hei"),
                                    QStringLiteral("AR PL UMing CN"),     QStringLiteral("AR PL UKai CN")};
    return all;
}

// One line of text cut out as a learner drags a rectangle around it: `left` and `right` pixels of ground
// beside the ink (0: the first character touches the edge), `above` and `below` it.
inline Sample singleLine(const QString &family, int pixelSize, const QString &text, int left, int right, int above,
                         int below, const QColor &ink = Qt::black, const QColor &ground = Qt::white)
{
    const QFont f = font(family, pixelSize);
    const QFontMetrics metrics(f);
    QImage wide(metrics.horizontalAdvance(text) + 2 * pixelSize, metrics.height() + 2 * pixelSize, QImage::Format_RGB32);
    wide.fill(ground);
    {
        QPainter painter(&wide);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(f);
        painter.setPen(ink);
        painter.drawText(pixelSize, pixelSize + metrics.ascent(), text);
    }
    // The ink's box: every pixel that differs from the ground.
    QRect inked;
    for (int y = 0; y < wide.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(wide.constScanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            if ((row[x] & 0xffffff) != (ground.rgb() & 0xffffff))
                inked = inked.united(QRect(x, y, 1, 1));
        }
    }
    const QRect cut = inked.adjusted(-left, -above, right, below).intersected(wide.rect());
    Sample sample;
    sample.image = wide.copy(cut);
    sample.truth = text;
    sample.kind = QStringLiteral("single line");
    sample.name = QStringLiteral("%1 %2px \"%3\" %4/%5/%6/%7").arg(family).arg(pixelSize).arg(text).arg(left).arg(right).arg(above).arg(below);
    return sample;
}

// 256 single lines: six fonts, 11 to 20 pixels, tight and loose cuts, black on white and coloured.
inline QList<Sample> singleLines()
{
    QList<Sample> all;
    QRandomGenerator random(20240611);
    const QList<std::pair<QColor, QColor>> colours = {
        {Qt::black, Qt::white}, {Qt::black, Qt::white}, {QColor(0x33, 0x33, 0x33), QColor(0xf0, 0xf0, 0xf0)},
        {QColor(0x1a, 0x0d, 0xab), Qt::white}, {Qt::white, QColor(0x2b, 0x57, 0x9a)}, {QColor(0x5b, 0x3a, 0x1a), QColor(0xfd, 0xf6, 0xe3)},
    };
    for (int i = 0; i < 256; ++i) {
        const QString &family = singleLineFamilies().at(i % singleLineFamilies().size());
        const QString &text = singleLineTexts().at((i / 6 + i) % singleLineTexts().size());
        const int pixelSize = 11 + (i * 7) % 10;
        // Half the cuts tight, the first character at the left edge in a quarter of them.
        const int left = i % 4 == 0 ? 0 : int(random.bounded(8));
        const int right = int(random.bounded(10));
        const int above = i % 2 ? int(random.bounded(3)) : int(random.bounded(10));
        const int below = i % 2 ? int(random.bounded(3)) : int(random.bounded(10));
        const auto &[ink, ground] = colours.at(int(random.bounded(int(colours.size()))));
        all << singleLine(family, pixelSize, text, left, right, above, below, ink, ground);
    }
    return all;
}

// ---- Sets and measures -------------------------------------------------------------------------------------

// Processor time since the clock was made: of all the threads of this process, or of the child processes
// it has waited for.
class CpuClock
{
public:
    CpuClock()
        : m_own(milliseconds(RUSAGE_SELF))
        , m_children(milliseconds(RUSAGE_CHILDREN))
    {
    }
    double ownMs() const { return milliseconds(RUSAGE_SELF) - m_own; }
    double childrenMs() const { return milliseconds(RUSAGE_CHILDREN) - m_children; }

private:
    static double milliseconds(int who)
    {
        rusage usage{};
        getrusage(who, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
               + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    double m_own;
    double m_children;
};

// The machine's load over the last minute, to print beside each figure: on a shared machine the times
// say as much about the neighbours as about the work.
inline double machineLoad()
{
    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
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

// The whole accuracy set: paragraphs first, then what screens hold around text. Counted without drawing
// (before the application starts, when the benchmarks are registered), drawn one by one.
inline int count()
{
    return int(styles().size() + screens().size());
}

inline Sample sample(int i)
{
    return i < styles().size() ? render(styles().at(i)) : screens().at(i - int(styles().size()))();
}

// Whether every font the samples name is installed (a missing one would fall back and mislead).
inline QStringList missingFonts()
{
    QStringList missing;
    const QStringList families = QFontDatabase::families();
    QStringList named = singleLineFamilies();
    for (const Style &style : styles())
        named << QString::fromLatin1(style.family);
    for (const QString &family : named) {
        if (!families.contains(family) && !missing.contains(family))
            missing << family;
    }
    return missing;
}

// The three ways a reading is scored.
enum class Measure {
    Strict,        // every character but white space
    NoPunctuation, // punctuation marks removed from both texts, ASCII and full-width alike
    Han,           // Chinese characters alone
};

inline QString measured(const QString &text, Measure measure)
{
    QString kept;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if (measure == Measure::NoPunctuation && c.isPunct())
            continue;
        if (measure == Measure::Han && c.script() != QChar::Script_Han)
            continue;
        kept += c;
    }
    return kept;
}

// 1 − edit distance ÷ length, in percent, of the texts as `measure` takes them.
inline double accuracyPercent(const QString &expected, const QString &actual, Measure measure = Measure::Strict)
{
    return 100.0 * TextPicture::characterAccuracy(measured(expected, measure), measured(actual, measure));
}

} // namespace OcrSamples
