// PNG encoding and decoding through our codec layer and, in the same run, through Qt's own PNG writer and
// reader, for the kinds of pictures items hold: screenshots of a textbook page (straight, tilted, smaller,
// blanked to black and white), a smooth desktop background, four real photographs (tests/data/photos) and
// one of them as a viewer shows it scaled down, and a made-up landscape. Target for each: our file no
// larger than Qt's, in at most 0.3x its time.
#include "bench/BenchMain.h"

#include "platform/PictureCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QFontDatabase>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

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

// Smoothly interpolated random values on a lattice, summed over octaves: the 1/f texture of hills,
// grass, clouds and bark.
class FractalNoise
{
public:
    explicit FractalNoise(std::uint32_t seed)
        : m_values(kSize * kSize)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        for (float &v : m_values)
            v = unit(random);
    }
    float operator()(float x, float y, int octaves) const
    {
        float sum = 0, amplitude = 0.5f, scale = 1;
        for (int o = 0; o < octaves; ++o, scale *= 2, amplitude *= 0.5f)
            sum += amplitude * smooth(x * scale + o * 17.3f, y * scale + o * 5.1f);
        return sum;
    }
private:
    static constexpr int kSize = 256;
    float at(int x, int y) const { return m_values[size_t(y & (kSize - 1)) * kSize + size_t(x & (kSize - 1))]; }
    float smooth(float x, float y) const
    {
        const float fx0 = std::floor(x), fy0 = std::floor(y);
        const int x0 = int(fx0), y0 = int(fy0);
        float tx = x - fx0, ty = y - fy0;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
        return top + (bottom - top) * ty;
    }
    std::vector<float> m_values;
};

// A photograph-like outdoor scene: a sky with clouds, two ranges of hills, textured ground, a few lit
// balls with shadows, the lens's vignetting and the sensor's noise. Not noise: smooth areas, edges and
// texture, as a photo of a page or an object has them.
QImage photo(int width, int height, std::uint32_t seed)
{
    const FractalNoise noise(seed);
    std::mt19937 random(seed * 7 + 1);
    std::normal_distribution<float> grain(0.f, 1.6f);
    struct Ball { float x, y, r; QColor colour; };
    std::vector<Ball> balls;
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int i = 0; i < 5; ++i)
        balls.push_back({width * (0.1f + 0.8f * unit(random)), height * (0.65f + 0.25f * unit(random)),
                         height * (0.04f + 0.08f * unit(random)),
                         QColor::fromHsvF(unit(random), 0.5f + 0.4f * unit(random), 0.8f)});
    QImage image(width, height, QImage::Format_RGB32);
    const float s = 1.f / float(height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float u = x * s, v = y * s;
            const float far = 0.38f + 0.12f * noise(u * 2.f, 3.f, 5);
            const float near = 0.52f + 0.10f * noise(u * 3.f + 40.f, 9.f, 6);
            float r, g, b;
            if (v < far) {
                const float cloud = std::clamp((noise(u * 3.f, v * 6.f, 6) - 0.45f) * 3.f, 0.f, 1.f);
                r = 110 + 90 * v + cloud * 120; g = 150 + 70 * v + cloud * 90; b = 230 - 20 * v + cloud * 20;
            } else if (v < near) {
                const float t = noise(u * 8.f, v * 8.f, 6);
                r = 70 + 40 * t; g = 95 + 45 * t; b = 120 + 30 * t; // distant, bluish hills
            } else {
                const float t = noise(u * 20.f, v * 30.f, 7);
                const float dry = noise(u * 2.f + 9.f, v * 2.f, 3);
                r = 60 + 90 * t + 60 * dry; g = 90 + 80 * t + 20 * dry; b = 30 + 40 * t;
            }
            for (const Ball &ball : balls) {
                const float dx = x - ball.x, dy = y - ball.y;
                const float d2 = (dx * dx + dy * dy) / (ball.r * ball.r);
                const float sx = x - ball.x - ball.r * 0.5f, sy = (y - ball.y - ball.r * 0.9f) * 3.f;
                if ((sx * sx + sy * sy) / (ball.r * ball.r) < 1.f && d2 >= 1.f) { r *= 0.6f; g *= 0.6f; b *= 0.6f; }
                if (d2 < 1.f) {
                    const float nz = std::sqrt(1.f - d2);
                    const float light = std::clamp(0.25f + 0.75f * (-0.4f * dx / ball.r - 0.5f * dy / ball.r + 0.77f * nz), 0.f, 1.f);
                    const float spec = std::pow(std::max(0.f, light), 30.f) * 200.f;
                    r = ball.colour.red() * light + spec; g = ball.colour.green() * light + spec; b = ball.colour.blue() * light + spec;
                }
            }
            const float cx = (x - width * 0.5f) / width, cy = (y - height * 0.5f) / height;
            const float vignette = 1.f - 0.5f * (cx * cx + cy * cy);
            auto channel = [&](float c) { return std::clamp(int(std::lround(c * vignette + grain(random))), 0, 255); };
            row[x] = qRgb(channel(r), channel(g), channel(b));
        }
    }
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

// A desktop background as a capture meets it: soft coloured light over a smooth gradient, no grain.
QImage wallpaper(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(32, 44, 92));
    sky.setColorAt(0.6, QColor(120, 58, 110));
    sky.setColorAt(1, QColor(236, 128, 72));
    p.fillRect(image.rect(), sky);
    const struct { double x, y, r; QColor colour; } glows[] = {
        {0.25, 0.3, 0.45, QColor(255, 210, 150, 110)}, {0.7, 0.65, 0.35, QColor(90, 200, 255, 90)},
        {0.55, 0.15, 0.25, QColor(255, 255, 255, 70)},
    };
    for (const auto &g : glows) {
        QRadialGradient glow(QPointF(g.x * width, g.y * height), g.r * width);
        glow.setColorAt(0, g.colour);
        glow.setColorAt(1, QColor(g.colour.red(), g.colour.green(), g.colour.blue(), 0));
        p.fillRect(image.rect(), glow);
    }
    p.end();
    return image;
}

QImage tilted(const QImage &image, double degrees)
{
    QImage turned = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    QImage page(turned.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, turned);
    return page;
}

QImage realPhoto(const char *name)
{
    return PictureCodec::decodeFile(QStringLiteral(ZORVENT_TEST_DATA "/photos/") + QLatin1String(name));
}

// Our encode times the iterations; Qt's writer encodes the same picture in each iteration too, so that
// its figures come from the same moments of the same run. "size_ratio" is our file's bytes over Qt's,
// "time_ratio" our time over Qt's (targets: at most 1 and at most 0.3), "first_ms" our first call.
void encodeAgainstQt(benchmark::State &state, const QImage &image)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype ours = PictureCodec::encodePng(image).size();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype qts = qtEncode(image).size();
    double oursSeconds = 0, qtSeconds = 0;
    for (auto _ : state) {
        timer.start();
        const QByteArray bytes = PictureCodec::encodePng(image);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        oursSeconds += seconds;
        ours = bytes.size();
        timer.start();
        benchmark::DoNotOptimize(qtEncode(image).constData());
        qtSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    const double n = double(state.iterations());
    state.counters["bytes"] = double(ours);
    state.counters["qt_bytes"] = double(qts);
    state.counters["size_ratio"] = double(ours) / double(qts);
    state.counters["qt_ms"] = qtSeconds / n * 1e3;
    state.counters["time_ratio"] = oursSeconds / qtSeconds;
    state.counters["first_ms"] = firstMs;
    state.counters["load"] = machineLoad();
}

void registerEncodeAgainstQt()
{
    const struct
    {
        const char *name;
        std::function<QImage()> make;
    } pictures[] = {
        {"screenshot", [] { return picture(); }},
        {"screenshot_tilted", [] { return tilted(picture(), 2.5); }},
        {"screenshot_1280", [] { return screenshot(1280, 800); }},
        {"black_and_white_page",
         [] {
             return picture().convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
         }},
        {"wallpaper", [] { return wallpaper(1920, 1080); }},
        {"photo_stream_in_a_forest", [] { return realPhoto("stream_in_a_forest.jpg"); }},
        {"photo_fig_on_a_red_plate", [] { return realPhoto("fig_on_a_red_plate.jpg"); }},
        {"photo_autumn_mountainside", [] { return realPhoto("autumn_mountainside.jpg"); }},
        {"photo_dandelion_at_dusk", [] { return realPhoto("dandelion_at_dusk.jpg"); }},
        // A photo as a viewer shows it on the screen, scaled down to fit.
        {"photo_shown_at_half_size",
         [] { return realPhoto("stream_in_a_forest.jpg").scaledToWidth(800, Qt::SmoothTransformation); }},
        {"made_up_landscape", [] { return photo(1920, 1080, 1); }},
    };
    for (const auto &p : pictures) {
        auto make = p.make;
        benchmark::RegisterBenchmark((std::string("BM_EncodePngAgainstQt/") + p.name).c_str(),
                                     [make](benchmark::State &state) { encodeAgainstQt(state, make()); })
            ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
    }
}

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

// ---- Worst cases of decoding ---------------------------------------------------------------------------
// Each file is decoded once in a child process of its own, so that its peak memory can be told apart:
// "MiB" is the child's peak resident memory above what it had at the start, "decoded" whether a picture
// came out. Target: every input of at most 1 MB decodes or fails within 1 s and 512 MB. The crafted files
// of the tests come first; then inputs of under 1 MB that really describe the largest pictures we decode.

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

struct DecodeCost
{
    double seconds = 0;
    double mebibytes = 0;
    bool decoded = false;
};

DecodeCost decodeInChild(const QByteArray &bytes)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        const long before = residentKiB();
        DecodeCost cost;
        QElapsedTimer timer;
        timer.start();
        try {
            cost.decoded = !PictureCodec::decode(bytes).isNull();
        } catch (const PictureCodecError &) {
        }
        cost.seconds = double(timer.nsecsElapsed()) / 1e9;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        cost.mebibytes = double(usage.ru_maxrss - before) / 1024.0;
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &cost, sizeof cost);
        _exit(0);
    }
    close(pipeEnds[1]);
    DecodeCost cost;
    if (read(pipeEnds[0], &cost, sizeof cost) != ssize_t(sizeof cost))
        cost = {};
    close(pipeEnds[0]);
    waitpid(pid, nullptr, 0);
    return cost;
}

void reportDecodeCost(benchmark::State &state, const QByteArray &bytes)
{
    DecodeCost cost;
    for (auto _ : state) {
        cost = decodeInChild(bytes);
        state.SetIterationTime(cost.seconds);
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["MiB"] = cost.mebibytes;
    state.counters["decoded"] = cost.decoded ? 1 : 0;
    state.counters["load"] = machineLoad();
}

// A PNG file made up row by row: all rows alike (deflate at its best) except for `noise` random bytes at
// the start of each, which make the file as large as wanted. Interlaced files hold the seven passes.
QByteArray madePng(int width, int height, int depth, int colourType, bool interlaced, int noise = 0)
{
    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray out;
        const quint32 length = quint32(data.size());
        for (int shift : {24, 16, 8, 0})
            out.append(char(length >> shift));
        const QByteArray body = QByteArray(type) + data;
        out.append(body);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
        for (int shift : {24, 16, 8, 0})
            out.append(char(crc >> shift));
        return out;
    };
    QByteArray header;
    for (quint32 v : {quint32(width), quint32(height)})
        for (int shift : {24, 16, 8, 0})
            header.append(char(v >> shift));
    header.append(char(depth)).append(char(colourType)).append('\0').append('\0').append(char(interlaced ? 1 : 0));
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    const int bytesPerPixel = channels * depth / 8;
    struct Pass { int x, y, dx, dy; };
    const std::vector<Pass> passes = interlaced
        ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass>{{0, 0, 1, 1}};
    std::mt19937 random(5);
    z_stream z{};
    deflateInit(&z, 6);
    QByteArray idat;
    QByteArray buffer(1 << 20, '\0');
    auto put = [&](const QByteArray &data, int flush) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            idat.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    };
    for (const Pass &pass : passes) {
        const int columns = (width - pass.x + pass.dx - 1) / pass.dx;
        const int rows = (height - pass.y + pass.dy - 1) / pass.dy;
        if (columns <= 0 || rows <= 0)
            continue;
        QByteArray row(1 + columns * bytesPerPixel, '\0');
        for (int x = 0; x < columns * bytesPerPixel; ++x)
            row[1 + x] = char(x % bytesPerPixel == 0 ? 200 : 90); // translucent, so that RGBA stays RGBA
        const int scattered = std::min(columns * bytesPerPixel, int(qint64(noise) * columns / width) + 1);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < scattered && noise > 0; ++x)
                row[1 + x] = char(random());
            put(row, Z_NO_FLUSH);
        }
    }
    put(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", {});
}

// A plain page of the largest size as Qt's JPEG writer saves it, with optimised tables: under 1 MB.
QByteArray largestJpeg(QImage::Format format, bool progressive)
{
    QImage page(8000, 8640, format);
    page.fill(QColor(250, 248, 240));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(progressive);
    writer.write(page);
    return bytes;
}

void registerDecodeWorstCases()
{
    const QDir crafted(QStringLiteral(ZORVENT_TEST_DATA "/codec"));
    for (const QString &name : crafted.entryList({QStringLiteral("bad_*")}, QDir::Files, QDir::Name)) {
        QFile file(crafted.filePath(name));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::RegisterBenchmark(("BM_DecodeWorstCase/" + name).toStdString().c_str(),
                                     [bytes](benchmark::State &state) { reportDecodeCost(state, bytes); })
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
    const struct
    {
        const char *name;
        std::function<QByteArray()> make;
    } largest[] = {
        // The largest picture we decode, with the most bytes an 8-bit pixel can have: some 270 KB.
        {"largest_png_rgba", [] { return madePng(8000, 8640, 8, 6, false); }},
        // The same as 16-bit interlaced rows, some 840 KB: refused as too little for its size.
        {"largest_png_rgba16_interlaced", [] { return madePng(8000, 8640, 16, 6, true); }},
        // The costliest 16-bit interlaced file of under 1 MB that is still read.
        {"costliest_png_rgba16_interlaced_under_1MB", [] { return madePng(4860, 4860, 16, 6, true, 120); }},
        {"largest_jpeg_gray", [] { return largestJpeg(QImage::Format_Grayscale8, false); }},
        {"largest_jpeg_colour", [] { return largestJpeg(QImage::Format_RGB32, false); }},
        {"largest_jpeg_gray_progressive", [] { return largestJpeg(QImage::Format_Grayscale8, true); }},
        {"largest_jpeg_colour_progressive", [] { return largestJpeg(QImage::Format_RGB32, true); }},
    };
    for (const auto &l : largest) {
        auto make = l.make;
        benchmark::RegisterBenchmark((std::string("BM_DecodeWorstCase/") + l.name).c_str(),
                                     [make](benchmark::State &state) { reportDecodeCost(state, make()); })
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerEncodeAgainstQt();
    registerDecodeWorstCases();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
