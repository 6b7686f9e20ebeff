#include "platform/PictureCodec.h"
#include "platform/codec/PngCodec.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

QString fixturePath(const char *name)
{
    return QStringLiteral(ZORVENT_TEST_DATA "/codec/") + QString::fromLatin1(name);
}

QByteArray fixture(const char *name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Expected pictures are read by Qt's own PNG reader, not by the code under test.
QImage reference(const char *name)
{
    QImage image(fixturePath(name));
    EXPECT_FALSE(image.isNull()) << name;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Largest difference of any channel (alpha included) at any pixel; -1 when the sizes differ.
int maxDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
        }
    }
    return worst;
}

std::string messageOf(const QByteArray &bytes)
{
    try {
        PictureCodec::decode(bytes);
    } catch (const PictureCodecError &e) {
        return e.what();
    }
    return "(decoded)";
}

using Format = PictureCodec::Format;

struct GoodFixture
{
    const char *file;
    const char *expected;
    Format format;
    bool alpha;
    int tolerance; // lossy formats only
};

void PrintTo(const GoodFixture &f, std::ostream *os)
{
    *os << f.file;
}

const GoodFixture kGoodFixtures[] = {
    {"png_rgb8.png", "ref_rgb.png", Format::Png, false, 0},
    {"png_rgb16.png", "ref_rgb.png", Format::Png, false, 0},
    {"png_rgb8_interlaced.png", "ref_rgb.png", Format::Png, false, 0},
    {"png_rgba8.png", "ref_rgba.png", Format::Png, true, 0},
    {"png_rgba16_interlaced.png", "ref_rgba.png", Format::Png, true, 0},
    {"png_gray8.png", "ref_gray.png", Format::Png, false, 0},
    {"png_gray16.png", "ref_gray.png", Format::Png, false, 0},
    {"png_gray_alpha8.png", "ref_gray_alpha.png", Format::Png, true, 0},
    {"png_gray1.png", "ref_bw.png", Format::Png, false, 0},
    {"png_palette4.png", "ref_palette.png", Format::Png, false, 0},
    {"png_palette8_trns.png", "ref_palette_alpha.png", Format::Png, true, 0},
    {"bmp1.bmp", "ref_bw.png", Format::Bmp, false, 0},
    {"bmp4.bmp", "ref_palette.png", Format::Bmp, false, 0},
    {"bmp4_rle.bmp", "ref_palette.png", Format::Bmp, false, 0},
    {"bmp8.bmp", "ref_palette.png", Format::Bmp, false, 0},
    {"bmp8_rle.bmp", "ref_palette.png", Format::Bmp, false, 0},
    {"bmp8_core.bmp", "ref_palette.png", Format::Bmp, false, 0},
    {"bmp8_gray_topdown.bmp", "ref_gray.png", Format::Bmp, false, 0},
    {"bmp16_555.bmp", "ref_palette.png", Format::Bmp, false, 0},
    {"bmp16_565_bitfields.bmp", "ref_palette.png", Format::Bmp, false, 0},
    {"bmp24.bmp", "ref_rgb.png", Format::Bmp, false, 0},
    {"bmp24_topdown.bmp", "ref_rgb.png", Format::Bmp, false, 0},
    {"bmp24_core.bmp", "ref_rgb.png", Format::Bmp, false, 0},
    {"bmp32.bmp", "ref_rgb.png", Format::Bmp, false, 0},
    {"bmp32_bitfields_rgb_order.bmp", "ref_rgb.png", Format::Bmp, false, 0},
    {"bmp32_v5_alpha.bmp", "ref_rgba.png", Format::Bmp, true, 0},
    {"jpeg_rgb420.jpg", "ref_rgb.png", Format::Jpeg, false, 12},
    {"jpeg_rgb444_progressive.jpg", "ref_rgb.png", Format::Jpeg, false, 6},
    {"jpeg_gray.jpg", "ref_gray.png", Format::Jpeg, false, 6},
    {"jpeg_cmyk_adobe.jpg", "ref_rgb.png", Format::Jpeg, false, 6},
    {"jp2_rgb.jp2", "ref_rgb.png", Format::Jpeg2000, false, 0},
    {"jp2_rgba.jp2", "ref_rgba.png", Format::Jpeg2000, true, 0},
    {"j2k_rgb.j2k", "ref_rgb.png", Format::Jpeg2000, false, 0},
    {"j2k_gray12.j2k", "ref_gray.png", Format::Jpeg2000, false, 0},
};

class GoodFixtureTest : public ::testing::TestWithParam<GoodFixture>
{
};

TEST_P(GoodFixtureTest, DecodesToTheExpectedPixels)
{
    const GoodFixture &f = GetParam();
    const QByteArray bytes = fixture(f.file);
    EXPECT_EQ(PictureCodec::detect(bytes), f.format);

    const QImage image = PictureCodec::decode(bytes);
    EXPECT_EQ(image.format(), f.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int difference = maxDifference(image, reference(f.expected));
    EXPECT_GE(difference, 0) << "size " << image.width() << "x" << image.height();
    EXPECT_LE(difference, f.tolerance);

    EXPECT_EQ(maxDifference(PictureCodec::decodeFile(fixturePath(f.file)), image), 0);
}

// Every cut of a good file is reported as an error; none comes back as a picture with a gray or black rest.
TEST_P(GoodFixtureTest, EveryTruncationIsAnError)
{
    const QByteArray bytes = fixture(GetParam().file);
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        try {
            PictureCodec::decode(bytes.left(length));
            ADD_FAILURE() << "decoded when cut to " << length << " of " << bytes.size() << " bytes";
        } catch (const PictureCodecError &) {
        }
    }
}

// Damaged bytes anywhere give a picture or a PictureCodecError, never a crash or another exception.
TEST_P(GoodFixtureTest, DamagedBytesNeverCrash)
{
    const QByteArray bytes = fixture(GetParam().file);
    std::mt19937 random(20130307);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = bytes;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i)
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random());
        try {
            const QImage image = PictureCodec::decode(damaged);
            EXPECT_FALSE(image.isNull());
        } catch (const PictureCodecError &) {
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoodFixtureTest, ::testing::ValuesIn(kGoodFixtures),
                         [](const auto &info) {
                             std::string name = info.param.file;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

struct BadInput
{
    const char *file;
    const char *message; // a part of the text the user sees
};

TEST(PictureCodecBadInput, CraftedFilesAreRefusedWithAClearMessage)
{
    const BadInput cases[] = {
        {"bad_png_huge.png", "尺寸过大"},
        {"bad_png_promises_more.png", "PNG 图片数据不完整"},
        {"bad_png_crc.png", "PNG 图片已损坏"},
        {"bad_bmp_huge.bmp", "尺寸过大"},
        {"bad_bmp_short_pixels.bmp", "BMP 图片数据不完整"},
        {"bad_bmp_offset.bmp", "像素数据位置无效"},
        {"bad_bmp_palette.bmp", "颜色表不完整"},
        {"bad_bmp_rle_runaway.bmp", "BMP 图片数据不完整"},
        {"bad_bmp_rle_bomb.bmp", "BMP 图片数据不完整"},
        {"bad_bmp_masks.bmp", "颜色掩码"},
        {"bad_jpeg_huge.jpg", "尺寸过大"},
        {"bad_j2k_huge.j2k", "尺寸过大"},
        // Headers that declare more than their few hundred bytes can fill: refused before the picture is
        // allocated, or as soon as the data runs out, instead of costing the declared size.
        {"bad_j2k_tiles_missing.j2k", "应有 15625 个图块，只有 1 个"},
        {"bad_j2k_size_not_filled.j2k", "图片数据与声明的尺寸不符（8000 × 8000 像素）"},
        {"bad_jpeg_size_not_filled.jpg", "图片数据与声明的尺寸不符（8192 × 8192 像素）"},
        {"bad_jpeg_rows_missing.jpg", "JPEG 图片数据不完整"},
        {"bad_jpeg_progressive_rows_missing.jpg", "JPEG 图片数据不完整"},
    };
    for (const BadInput &c : cases)
        EXPECT_NE(messageOf(fixture(c.file)).find(c.message), std::string::npos) << c.file << ": " << messageOf(fixture(c.file));
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out;
    const auto be32 = [&out](quint32 v) {
        for (int shift : {24, 16, 8, 0})
            out.append(char(v >> shift));
    };
    be32(quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    out.append(body);
    be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return out;
}

// The largest picture we decode, declared by a file whose 600 KB of image data would be enough for it at
// deflate's best, but whose rows cost up to twice as much to read as the plain 8-bit rows of our own files
// (16-bit samples, seven interlaced passes): refused at once, as other files too small for what they
// declare are, instead of keeping the reader busy for a second.
TEST(PictureCodecBadInput, CostlyPngNeedsAFileLargeEnoughForItsSize)
{
    const struct
    {
        const char *kind;
        char depth;
        char colourType;
        char interlace;
    } cases[] = {
        {"16-bit RGBA, interlaced", 16, 6, 1},
        {"16-bit RGBA", 16, 6, 0},
        {"8-bit RGBA, interlaced", 8, 6, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QByteArray header;
        for (quint32 v : {8000u, 8640u})
            for (int shift : {24, 16, 8, 0})
                header.append(char(v >> shift));
        header.append(c.depth).append(c.colourType).append('\0').append('\0').append(c.interlace);
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
            + pngChunk("IDAT", QByteArray(600 * 1024, '\0')) + pngChunk("IEND", {});
        EXPECT_EQ(messageOf(png), "图片数据与声明的尺寸不符（8000 × 8640 像素），文件可能已损坏");
    }
}

TEST(PictureCodecBadInput, ForeignOrEmptyDataIsNamed)
{
    EXPECT_EQ(messageOf(QByteArray()), "图片数据为空");
    EXPECT_NE(messageOf("GIF89a\x01\x00\x01\x00").find("无法识别的图片格式"), std::string::npos);
    EXPECT_NE(messageOf("just some text").find("无法识别的图片格式"), std::string::npos);
    EXPECT_EQ(PictureCodec::detect("just some text"), Format::Unknown);
}

// Random bodies behind each format's signature reach deep into every decoder.
TEST(PictureCodecBadInput, RandomBytesBehindEverySignatureNeverCrash)
{
    const QByteArray signatures[] = {
        QByteArray("\x89PNG\r\n\x1a\n", 8),
        QByteArray("\xff\xd8\xff", 3),
        QByteArray("BM"),
        QByteArray("\x00\x00\x00\x0cjP  \r\n\x87\n", 12),
        QByteArray("\xff\x4f\xff\x51", 4),
        QByteArray(),
    };
    std::mt19937 random(42);
    for (const QByteArray &signature : signatures) {
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes = signature;
            const int length = int(random() % 600);
            for (int i = 0; i < length; ++i)
                bytes.append(char(random()));
            try {
                PictureCodec::decode(bytes);
            } catch (const PictureCodecError &) {
            }
        }
    }
}

TEST(PictureCodecBadInput, MissingFileNamesTheFile)
{
    try {
        PictureCodec::decodeFile(QStringLiteral("/nonexistent/folder/picture.png"));
        FAIL() << "no error";
    } catch (const PictureCodecError &e) {
        EXPECT_NE(std::string(e.what()).find("picture.png"), std::string::npos) << e.what();
    }
}

TEST(PictureCodecBadInput, NullPictureCannotBeEncoded)
{
    EXPECT_THROW(PictureCodec::encodePng(QImage()), PictureCodecError);
    EXPECT_THROW(PictureCodec::encodeBmp(QImage()), PictureCodecError);
}

// ---- round trips ---------------------------------------------------------------------------------------------

// Pictures of the kinds the program stores: black and white after "漂白", gray text, a few colours,
// a colour screenshot, and the same with transparency.
QImage makePicture(const QString &kind, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int n = x * 31 + y * 17;
            QRgb c;
            if (kind == "bw")
                c = (n % 7 < 3) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            else if (kind == "gray")
                c = qRgb(n % 256, n % 256, n % 256);
            else if (kind.startsWith("colours")) {
                const int count = kind.mid(7).toInt();
                const int i = n % count;
                c = qRgb(i * 53 % 256, i * 101 % 256, i * 17 % 256);
            } else if (kind == "translucent colours") {
                const int i = n % 9;
                c = qRgba(i * 29, 255 - i * 20, 40, i * 30);
            } else if (kind == "alpha")
                c = qRgba(x * 255 / qMax(1, width - 1), y * 7 % 256, (x ^ y) % 256, (x * 13 + y * 5 + 77) % 256);
            else
                c = qRgb(x * 255 / qMax(1, width - 1), y * 7 % 256, (x ^ y) % 256);
            image.setPixel(x, y, c);
        }
    }
    const bool alpha = kind == "alpha" || kind == "translucent colours";
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

struct RoundTrip
{
    const char *kind;
    int colourType; // PNG colour type expected in the header
    int bitDepth;
};

// The colour type and depth the writer picks: lossless always, and as small as the pixels allow.
const RoundTrip kRoundTrips[] = {
    {"bw", 0, 1},        {"gray", 0, 8},    {"colours2", 3, 1}, {"colours3", 3, 2},
    {"colours5", 3, 4},  {"colours17", 3, 8}, {"rgb", 2, 8},    {"alpha", 6, 8},
    {"translucent colours", 3, 4},
};

TEST(PictureCodecRoundTrip, PngKeepsEveryPixelInTheSmallestColourType)
{
    const QSize sizes[] = {{1, 1}, {3, 5}, {37, 23}, {301, 9}};
    for (const RoundTrip &r : kRoundTrips) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(std::string(r.kind) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            const QImage original = makePicture(QString::fromLatin1(r.kind), size.width(), size.height());
            const QByteArray png = PictureCodec::encodePng(original);
            const QImage back = PictureCodec::decode(png);
            EXPECT_EQ(maxDifference(back, original), 0);
            EXPECT_EQ(back.format(), original.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            // An independent reader agrees.
            EXPECT_EQ(maxDifference(QImage::fromData(png, "PNG"), original), 0);
            if (size.width() >= 37) {
                EXPECT_EQ(int(uchar(png[25])), r.colourType);
                EXPECT_EQ(int(uchar(png[24])), r.bitDepth);
            }
        }
    }
}

// A capture's display scale goes into its file as the density and comes back from it; a picture of scale 1
// is written as it always was, so stored files keep their bytes and their meaning.
TEST(PictureCodecDisplayScale, WrittenAsTheDensityAndReadBack)
{
    const QImage picture = makePicture(QStringLiteral("rgb"), 40, 30);
    const QByteArray plain = PictureCodec::encodePng(picture);
    EXPECT_EQ(PictureCodec::encodePng(picture, 1), plain);
    EXPECT_EQ(PictureCodec::displayScale(plain), 1.0);
    for (const qreal scale : {1.25, 1.5, 2.0, 3.0}) {
        const QByteArray png = PictureCodec::encodePng(picture, scale);
        EXPECT_EQ(PictureCodec::displayScale(png), scale);
        EXPECT_EQ(maxDifference(PictureCodec::decode(png), picture), 0) << scale;
        // Other programs read it as the density of a screen of that scale: 96 dots per inch a step.
        EXPECT_NEAR(QImage::fromData(png, "PNG").dotsPerMeterX(), 96 / 0.0254 * scale, 1) << scale;
    }

    // Densities that no capture of ours wrote, written by Qt's own writer, and what is no PNG at all.
    const auto writtenByQt = [&picture](int dotsPerMetre) {
        QImage copy = picture;
        copy.setDotsPerMeterX(dotsPerMetre);
        copy.setDotsPerMeterY(dotsPerMetre);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        copy.save(&buffer, "PNG");
        return bytes;
    };
    EXPECT_EQ(PictureCodec::displayScale(writtenByQt(2835)), 1.0);  // 72 dots per inch
    EXPECT_EQ(PictureCodec::displayScale(writtenByQt(7559)), 2.0);  // 192 dots per inch
    EXPECT_EQ(PictureCodec::displayScale(writtenByQt(40000)), 1.0); // a scanner's 1016
    EXPECT_EQ(PictureCodec::displayScale(PictureCodec::encodeBmp(picture)), 1.0);
    EXPECT_EQ(PictureCodec::displayScale(QByteArray()), 1.0);
    // A file cut short: the density counts once its chunk is whole, after the signature (8 bytes) and the
    // header chunk (25).
    const QByteArray scaled = PictureCodec::encodePng(picture, 2);
    for (qsizetype length = 0; length < 80; ++length)
        EXPECT_EQ(PictureCodec::displayScale(scaled.left(length)), length >= 8 + 25 + 21 ? 2.0 : 1.0) << length;
}

TEST(PictureCodecRoundTrip, BmpKeepsEveryPixel)
{
    const QSize sizes[] = {{1, 1}, {2, 3}, {37, 23}, {303, 4}};
    for (const char *kind : {"rgb", "bw", "alpha"}) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            const QImage original = makePicture(QString::fromLatin1(kind), size.width(), size.height());
            const QByteArray bmp = PictureCodec::encodeBmp(original);
            EXPECT_EQ(PictureCodec::detect(bmp), Format::Bmp);
            EXPECT_EQ(maxDifference(PictureCodec::decode(bmp), original), 0);
            EXPECT_EQ(maxDifference(QImage::fromData(bmp, "BMP"), original), 0);
            // Opaque pictures are plain 24-bit bitmaps.
            EXPECT_EQ(int(uchar(bmp[28])), original.hasAlphaChannel() ? 32 : 24);
        }
    }
}

TEST(PictureCodecRoundTrip, OtherInputFormatsAreConvertedFirst)
{
    QImage premultiplied = makePicture(QStringLiteral("alpha"), 19, 7);
    const QImage straight = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .convertToFormat(QImage::Format_ARGB32);
    premultiplied = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(maxDifference(PictureCodec::decode(PictureCodec::encodePng(premultiplied)), straight), 0);

    const QImage rgb888 = makePicture(QStringLiteral("rgb"), 19, 7).convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(maxDifference(PictureCodec::decode(PictureCodec::encodePng(rgb888)), rgb888), 0);
    EXPECT_EQ(maxDifference(PictureCodec::decode(PictureCodec::encodeBmp(rgb888)), rgb888), 0);

    QImage mono(21, 5, QImage::Format_Mono);
    mono.fill(1);
    mono.setPixel(3, 2, 0);
    EXPECT_EQ(maxDifference(PictureCodec::decode(PictureCodec::encodePng(mono)), mono), 0);
}

// An ARGB picture without a single transparent pixel is stored and read back as opaque.
TEST(PictureCodecRoundTrip, OpaqueAlphaPictureComesBackOpaque)
{
    const QImage argb = makePicture(QStringLiteral("rgb"), 37, 23).convertToFormat(QImage::Format_ARGB32);
    const QByteArray png = PictureCodec::encodePng(argb);
    EXPECT_EQ(int(uchar(png[25])), 2);
    EXPECT_EQ(PictureCodec::decode(png).format(), QImage::Format_RGB32);
    EXPECT_EQ(PictureCodec::decode(PictureCodec::encodeBmp(argb)).format(), QImage::Format_RGB32);
}

// A screenshot-like picture: anti-aliased text and lines on white, as captured items are.
TEST(PictureCodecRoundTrip, RenderedTextSurvivesExactly)
{
    QImage page(641, 203, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 14));
        painter.setPen(QColor(20, 20, 120));
        painter.drawText(QRect(10, 10, 620, 180), Qt::TextWordWrap,
                         QStringLiteral("第一章 函数与极限 The limit of f(x) as x approaches a. 例题 1：求下列极限。"));
        painter.setPen(QPen(QColor(200, 30, 30), 2));
        painter.drawLine(10, 150, 600, 170);
    }
    EXPECT_EQ(maxDifference(PictureCodec::decode(PictureCodec::encodePng(page)), page), 0);
    EXPECT_EQ(maxDifference(PictureCodec::decode(PictureCodec::encodeBmp(page)), page), 0);
}

QByteArray qtPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A photograph-like picture: smooth shading and soft shapes under a little sensor noise, in which
// hardly a pixel repeats its neighbour.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::normal_distribution<double> grain(0, 1.5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double shade = 0.5 + 0.5 * std::sin(x / 41.0) * std::cos(y / 29.0);
            const double ball = std::hypot(x - width * 0.6, y - height * 0.4) < height * 0.25 ? 60 : 0;
            auto channel = [&](double v) { return std::clamp(int(std::lround(v + grain(random))), 0, 255); };
            image.setPixel(x, y, qRgb(channel(70 + 120 * shade + ball), channel(90 + 80 * shade + y * 40.0 / height),
                                      channel(60 + 60 * shade + x * 50.0 / width)));
        }
    }
    return image;
}

// A crop of one of the real photographs in tests/data/photos.
QImage realPhoto(const char *name, const QRect &crop)
{
    return PictureCodec::decodeFile(QStringLiteral(ZORVENT_TEST_DATA "/photos/") + QLatin1String(name)).copy(crop);
}

QImage textPage(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 13));
    for (int line = 0; line * 27 + 24 < height; ++line) {
        painter.setPen(line % 4 == 1 ? QColor(20, 40, 150) : QColor(25, 25, 25));
        painter.drawText(12, 24 + line * 27, QStringLiteral("第%1行 函数在某一点的导数 derivative f'(x) = lim h→0").arg(line));
    }
    return page;
}

// The writer picks its compression by the content: photographs come out no larger than Qt's writer makes
// them (raw rows, as suit screenshots, would be half as large again), screenshots of text no larger
// either, and both read back exactly.
TEST(PictureCodecRoundTrip, PngOfPhotographsAndScreenshotsIsNoLargerThanQts)
{
    const struct
    {
        const char *kind;
        QImage image;
    } cases[] = {
        {"made-up photograph", photoLike(480, 360)},
        {"screenshot", textPage(640, 400)},
        {"forest", realPhoto("stream_in_a_forest.jpg", {400, 300, 640, 400})},
        {"fig", realPhoto("fig_on_a_red_plate.jpg", {500, 300, 640, 400})},
        {"dandelion", realPhoto("dandelion_at_dusk.jpg", {300, 0, 640, 400})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QByteArray ours = PictureCodec::encodePng(c.image);
        EXPECT_LE(ours.size(), qtPng(c.image).size());
        EXPECT_EQ(maxDifference(PictureCodec::decode(ours), c.image), 0);
        EXPECT_EQ(maxDifference(QImage::fromData(ours, "PNG"), c.image), 0);
    }
}

// libpng's own reader, with none of the shortcuts our decoder takes: the whole file, checksums and all.
QImage decodedByLibpng(const QByteArray &png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), size_t(png.size()))) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = PNG_FORMAT_BGRA;
    QImage out(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (!png_image_finish_read(&image, nullptr, out.bits(), int(out.bytesPerLine()), nullptr)) {
        ADD_FAILURE() << image.message;
        png_image_free(&image);
        return {};
    }
    return out;
}

// Large pictures are deflated in bands of rows on several threads and joined into one stream: every
// reader takes the joined file, and the file does not depend on how many threads wrote it.
TEST(PictureCodecRoundTrip, PngWrittenInBandsIsOneFileForAnyNumberOfThreads)
{
    const struct
    {
        const char *kind;
        QImage image;
    } cases[] = {
        {"photograph", realPhoto("autumn_mountainside.jpg", {0, 0, 1600, 600})},
        {"screenshot", textPage(1400, 900)},
        {"black and white", textPage(1400, 900).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)},
        {"alpha", makePicture(QStringLiteral("alpha"), 700, 500)},
        {"one tall column", makePicture(QStringLiteral("rgb"), 1, 70000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        PictureCodec::Png::EncodeSettings alone;
        alone.threads = 1;
        const QByteArray png = PictureCodec::Png::encode(c.image, alone);
        for (int threads : {2, 7}) {
            PictureCodec::Png::EncodeSettings shared;
            shared.threads = threads;
            EXPECT_EQ(PictureCodec::Png::encode(c.image, shared), png) << threads << " threads";
        }
        EXPECT_EQ(maxDifference(decodedByLibpng(png), c.image), 0);
        EXPECT_EQ(maxDifference(QImage::fromData(png, "PNG"), c.image), 0);
        EXPECT_EQ(maxDifference(PictureCodec::decode(png), c.image), 0);
    }
}

} // namespace
