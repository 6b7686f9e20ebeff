// PNG encoding and decoding of a 1920 x 1080 screenshot of a textbook page, through our codec layer and,
// in the same run, through Qt's own PNG writer and reader. Target: our encode at most half of Qt's default
// encode time, with a file no larger. The "bytes" counters give the file sizes.
#include "bench/BenchMain.h"

#include "platform/PictureCodec.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QString cjkFamily()
{
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (family.contains(QLatin1String("CJK SC")) || family.contains(QLatin1String("Hei")))
            return family;
    }
    const QStringList any = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return any.isEmpty() ? QString() : any.first();
}

// Text lines in black and dark blue, a red heading, underlines and a rule, a framed figure with a colour
// gradient and a few shapes: what a capture of an electronic textbook looks like.
QImage screenshot(int width = 1920, int height = 1080)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString family = cjkFamily();

    const QString chinese[] = {
        QStringLiteral("第三章 导数与微分。函数在某一点的导数，是函数在该点附近变化率的极限。"),
        QStringLiteral("例题 2：设 f(x) 在区间 [a, b] 上连续，在 (a, b) 内可导，证明存在一点使等式成立。"),
        QStringLiteral("解：由拉格朗日中值定理可知，曲线上至少有一点的切线平行于两端点的连线。"),
        QStringLiteral("注意：可导一定连续，但连续不一定可导，例如绝对值函数在原点处的情形。"),
    };
    const QString latin[] = {
        QStringLiteral("Definition 3.1  f'(x0) = lim (f(x0 + h) - f(x0)) / h  as h -> 0, if the limit exists."),
        QStringLiteral("Exercise 12. Show that the derivative of sin x is cos x, using the limit sin(h)/h -> 1."),
    };

    QFont heading(family, 20, QFont::Bold);
    p.setFont(heading);
    p.setPen(QColor(180, 20, 30));
    p.drawText(60, 60, QStringLiteral("第三章 导数与微分 Chapter 3 Derivatives"));
    p.setPen(QPen(QColor(180, 20, 30), 2));
    p.drawLine(60, 72, 1240, 72);

    QFont body(family, 12);
    p.setFont(body);
    int line = 0;
    for (int y = 110; y < height - 30; y += 26, ++line) {
        const bool isLatin = line % 5 == 3;
        p.setPen(line % 7 == 2 ? QColor(20, 40, 150) : QColor(25, 25, 25));
        // Two sentences a line, so the text runs across most of the page as in a real textbook.
        const QString text = isLatin ? latin[line % 2] + QStringLiteral("  ") + latin[(line + 1) % 2]
                                     : chinese[line % 4] + chinese[(line + 1) % 4];
        p.drawText(QRect(60, y - 20, y < 560 ? 1220 : 1800, 26), Qt::AlignLeft | Qt::AlignBottom, text);
        if (line % 6 == 1) {
            p.setPen(QPen(QColor(30, 90, 200), 1));
            p.drawLine(60, y + 4, 60 + (line * 37) % 700 + 300, y + 4);
        }
    }

    // The figure box on the right: a framed plot with a gradient fill, axes and a curve.
    const QRect figure(1320, 120, 540, 420);
    QLinearGradient gradient(figure.topLeft(), figure.bottomRight());
    gradient.setColorAt(0, QColor(235, 244, 255));
    gradient.setColorAt(1, QColor(200, 220, 250));
    p.fillRect(figure, gradient);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(figure);
    p.drawLine(figure.left() + 40, figure.bottom() - 40, figure.right() - 20, figure.bottom() - 40);
    p.drawLine(figure.left() + 40, figure.bottom() - 40, figure.left() + 40, figure.top() + 20);
    QPainterPath curve;
    curve.moveTo(figure.left() + 40, figure.bottom() - 60);
    curve.cubicTo(figure.left() + 200, figure.top() - 40, figure.left() + 330, figure.bottom() + 60,
                  figure.right() - 30, figure.top() + 60);
    p.setPen(QPen(QColor(200, 60, 20), 3));
    p.drawPath(curve);
    p.setPen(QPen(QColor(20, 140, 60), 2, Qt::DashLine));
    p.drawLine(figure.left() + 60, figure.bottom() - 120, figure.right() - 40, figure.top() + 100);
    p.setFont(body);
    p.setPen(Qt::black);
    p.drawText(figure.left() + 60, figure.bottom() - 12, QStringLiteral("图 3-2  切线与割线 tangent and secant"));
    p.end();
    return image;
}

const QImage &picture()
{
    static const QImage image = screenshot();
    return image;
}

QByteArray qtEncode(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void BM_EncodePng_Ours(benchmark::State &state)
{
    const QImage &image = picture();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = PictureCodec::encodePng(image);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_EncodePng_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodePng_Qt(benchmark::State &state)
{
    const QImage &image = picture();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = qtEncode(image);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_EncodePng_Qt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both readers on both files: the one we store, and the one Qt writes.
void decodeOurs(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        const QImage image = PictureCodec::decode(bytes);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bytes"] = double(bytes.size());
}

void decodeQt(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        QImage image;
        image.loadFromData(bytes, "PNG");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_DecodeOurPng_Ours(benchmark::State &state)
{
    decodeOurs(state, PictureCodec::encodePng(picture()));
}
BENCHMARK(BM_DecodeOurPng_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOurPng_Qt(benchmark::State &state)
{
    decodeQt(state, PictureCodec::encodePng(picture()));
}
BENCHMARK(BM_DecodeOurPng_Qt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeQtPng_Ours(benchmark::State &state)
{
    decodeOurs(state, qtEncode(picture()));
}
BENCHMARK(BM_DecodeQtPng_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeQtPng_Qt(benchmark::State &state)
{
    decodeQt(state, qtEncode(picture()));
}
BENCHMARK(BM_DecodeQtPng_Qt)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pictures of a blanked page ("漂白"): black and white only.
void BM_EncodePng_Ours_BlackAndWhite(benchmark::State &state)
{
    const QImage bw = picture().convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = PictureCodec::encodePng(bw);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_EncodePng_Ours_BlackAndWhite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodePng_Qt_BlackAndWhite(benchmark::State &state)
{
    const QImage bw = picture().convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = qtEncode(bw);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_EncodePng_Qt_BlackAndWhite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The item preview decodes up to five stored pictures of this size in a row.
void BM_DecodeFivePictures_Ours(benchmark::State &state)
{
    const QByteArray bytes = PictureCodec::encodePng(picture());
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const QImage image = PictureCodec::decode(bytes);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_DecodeFivePictures_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

ZORVENT_BENCHMARK_MAIN();
