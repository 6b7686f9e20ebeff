// Writes the picture fixtures of this folder with the libraries' own encoders (libpng, libjpeg, OpenJPEG),
// a BMP writer of its own and Qt's PNG writer for the reference pictures, so that the decoders under test
// are checked against files they did not make themselves. The output is deterministic; re-run only when
// the set of fixtures changes:
//
//   g++ -std=c++20 -fPIC -O1 tests/data/codec/make_fixtures.cpp -o /tmp/make_fixtures \
//       $(pkg-config --cflags --libs Qt6Gui libpng libjpeg libopenjp2) && /tmp/make_fixtures tests/data/codec
//
// ref_*.png are the expected pictures; every other file is a fixture named after what it exercises, and
// bad_* files are damaged or crafted on purpose.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <zlib.h>

namespace {

constexpr int W = 37; // odd on purpose: row padding in every format
constexpr int H = 23;

QString g_dir;

void save(const QString &name, const QByteArray &bytes)
{
    QFile f(g_dir + "/" + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// ---- reference pictures --------------------------------------------------------------------------------

QImage refRgb()
{
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgb(x * 255 / (W - 1), y * 255 / (H - 1), 255 - (x + y) * 255 / (W + H - 2)));
    return img;
}

QImage refRgba()
{
    QImage img(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgba(x * 255 / (W - 1), y * 255 / (H - 1), 90, (x * 7 + y * 11) % 256));
    return img;
}

QImage refGray()
{
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = (x * 255 / (W - 1) + y * 255 / (H - 1)) / 2;
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

QImage refGrayAlpha()
{
    QImage img(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = x * 255 / (W - 1);
            img.setPixel(x, y, qRgba(v, v, v, y * 255 / (H - 1)));
        }
    return img;
}

// Sixteen colours whose channels survive 5-bit quantisation exactly, so 16-bit BMPs can use them too.
QRgb paletteColour(int i)
{
    static const int reds[4] = {0, 74, 140, 255};
    static const int blues[4] = {0, 33, 222, 255};
    return qRgb(reds[i & 3], (i & 4) ? 255 : 0, blues[(i >> 3) | ((i & 4) ? 2 : 0)]);
}

int paletteIndex(int x, int y)
{
    return (x / 3 + y / 2 * 5) % 16;
}

QImage refPalette()
{
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, paletteColour(paletteIndex(x, y)));
    return img;
}

int paletteAlpha(int i)
{
    return i < 4 ? i * 60 : 255;
}

QImage refPaletteAlpha()
{
    QImage img(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int i = paletteIndex(x, y);
            const QRgb c = paletteColour(i);
            img.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), paletteAlpha(i)));
        }
    return img;
}

bool bwWhite(int x, int y)
{
    return ((x / 2) ^ (y / 3)) & 1 || x == y;
}

QImage refBw()
{
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, bwWhite(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
}

// ---- PNG through libpng ----------------------------------------------------------------------------------

void pngAppend(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void pngFlush(png_structp)
{
}

struct PngSpec
{
    int colourType;
    int depth;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
};

// rowBytes(y, out) writes one raw row in the file's layout.
QByteArray writePng(const PngSpec &spec, const std::function<void(int, std::vector<png_byte> &)> &row)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        qFatal("libpng failed");
    png_set_write_fn(png, &out, pngAppend, pngFlush);
    png_set_IHDR(png, info, W, H, spec.depth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.trns.empty())
        png_set_tRNS(png, info, spec.trns.data(), int(spec.trns.size()), nullptr);
    png_write_info(png, info);
    std::vector<std::vector<png_byte>> rows(H);
    std::vector<png_bytep> pointers(H);
    for (int y = 0; y < H; ++y) {
        row(y, rows[y]);
        pointers[y] = rows[y].data();
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void put16(std::vector<png_byte> &r, int v8)
{
    const int v = v8 * 257;
    r.push_back(png_byte(v >> 8));
    r.push_back(png_byte(v));
}

void makePngs()
{
    const QImage rgb = refRgb(), rgba = refRgba(), gray = refGray(), grayAlpha = refGrayAlpha();
    auto rgbRow = [&](bool sixteen) {
        return [&, sixteen](int y, std::vector<png_byte> &r) {
            for (int x = 0; x < W; ++x) {
                const QRgb c = rgb.pixel(x, y);
                for (int v : {qRed(c), qGreen(c), qBlue(c)}) {
                    if (sixteen)
                        put16(r, v);
                    else
                        r.push_back(png_byte(v));
                }
            }
        };
    };
    save("png_rgb8.png", writePng({PNG_COLOR_TYPE_RGB, 8}, rgbRow(false)));
    save("png_rgb16.png", writePng({PNG_COLOR_TYPE_RGB, 16}, rgbRow(true)));
    save("png_rgb8_interlaced.png", writePng({PNG_COLOR_TYPE_RGB, 8, true}, rgbRow(false)));

    auto rgbaRow = [&](bool sixteen) {
        return [&, sixteen](int y, std::vector<png_byte> &r) {
            for (int x = 0; x < W; ++x) {
                const QRgb c = rgba.pixel(x, y);
                for (int v : {qRed(c), qGreen(c), qBlue(c), qAlpha(c)}) {
                    if (sixteen)
                        put16(r, v);
                    else
                        r.push_back(png_byte(v));
                }
            }
        };
    };
    save("png_rgba8.png", writePng({PNG_COLOR_TYPE_RGB_ALPHA, 8}, rgbaRow(false)));
    save("png_rgba16_interlaced.png", writePng({PNG_COLOR_TYPE_RGB_ALPHA, 16, true}, rgbaRow(true)));

    save("png_gray8.png", writePng({PNG_COLOR_TYPE_GRAY, 8}, [&](int y, std::vector<png_byte> &r) {
             for (int x = 0; x < W; ++x)
                 r.push_back(png_byte(qRed(gray.pixel(x, y))));
         }));
    save("png_gray16.png", writePng({PNG_COLOR_TYPE_GRAY, 16}, [&](int y, std::vector<png_byte> &r) {
             for (int x = 0; x < W; ++x)
                 put16(r, qRed(gray.pixel(x, y)));
         }));
    save("png_gray_alpha8.png", writePng({PNG_COLOR_TYPE_GRAY_ALPHA, 8}, [&](int y, std::vector<png_byte> &r) {
             for (int x = 0; x < W; ++x) {
                 r.push_back(png_byte(qRed(grayAlpha.pixel(x, y))));
                 r.push_back(png_byte(qAlpha(grayAlpha.pixel(x, y))));
             }
         }));
    save("png_gray1.png", writePng({PNG_COLOR_TYPE_GRAY, 1}, [&](int y, std::vector<png_byte> &r) {
             r.assign((W + 7) / 8, 0);
             for (int x = 0; x < W; ++x)
                 if (bwWhite(x, y))
                     r[x / 8] |= png_byte(0x80 >> (x % 8));
         }));

    PngSpec pal4{PNG_COLOR_TYPE_PALETTE, 4};
    for (int i = 0; i < 16; ++i) {
        const QRgb c = paletteColour(i);
        pal4.palette.push_back(png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
    }
    save("png_palette4.png", writePng(pal4, [&](int y, std::vector<png_byte> &r) {
             r.assign((W + 1) / 2, 0);
             for (int x = 0; x < W; ++x)
                 r[x / 2] |= png_byte(paletteIndex(x, y) << ((x % 2) ? 0 : 4));
         }));

    PngSpec pal8 = pal4;
    pal8.depth = 8;
    for (int i = 0; i < 4; ++i)
        pal8.trns.push_back(png_byte(paletteAlpha(i)));
    save("png_palette8_trns.png", writePng(pal8, [&](int y, std::vector<png_byte> &r) {
             for (int x = 0; x < W; ++x)
                 r.push_back(png_byte(paletteIndex(x, y)));
         }));

    // Damaged on purpose.
    QByteArray crc = writePng({PNG_COLOR_TYPE_RGB, 8}, rgbRow(false));
    const int idat = crc.indexOf("IDAT");
    crc[idat + 10] = char(crc[idat + 10] ^ 0x55);
    save("bad_png_crc.png", crc);

    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray c;
        const quint32 n = quint32(data.size());
        c.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        c.append(type, 4).append(data);
        const quint32 sum = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(c.constData() + 4),
                                          uInt(c.size() - 4)));
        c.append(char(sum >> 24)).append(char(sum >> 16)).append(char(sum >> 8)).append(char(sum));
        return c;
    };
    auto ihdr = [](quint32 w, quint32 h) {
        QByteArray d;
        for (quint32 v : {w, h})
            d.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
        d.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
        return d;
    };
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    const QByteArray tinyIdat = qCompress(QByteArray(64, '\0')).mid(4); // zlib stream of 64 zero bytes
    save("bad_png_huge.png", signature + chunk("IHDR", ihdr(200000, 200000)) + chunk("IDAT", tinyIdat)
                                 + chunk("IEND", {}));
    save("bad_png_promises_more.png", signature + chunk("IHDR", ihdr(8000, 8000)) + chunk("IDAT", tinyIdat)
                                          + chunk("IEND", {}));
}

// ---- BMP by hand -------------------------------------------------------------------------------------------

void le16(QByteArray &b, int v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void le32(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)).append(char((v >> 16) & 0xff)).append(char(v >> 24));
}

struct BmpSpec
{
    int headerSize = 40;
    int bits = 24;
    quint32 compression = 0;
    bool topDown = false;
    std::vector<QRgb> palette;
    std::vector<quint32> masks; // written after a 40-byte header, or inside a V4/V5 header
};

// pixels: the already encoded pixel data, rows in file order.
QByteArray writeBmp(const BmpSpec &s, const QByteArray &pixels)
{
    const bool core = s.headerSize == 12;
    const int entry = core ? 3 : 4;
    const int extraMasks = s.headerSize == 40 ? int(s.masks.size()) * 4 : 0;
    const int offset = 14 + s.headerSize + extraMasks + int(s.palette.size()) * entry;
    QByteArray b("BM");
    le32(b, quint32(offset + pixels.size()));
    le32(b, 0);
    le32(b, quint32(offset));
    le32(b, quint32(s.headerSize));
    if (core) {
        le16(b, W);
        le16(b, H);
        le16(b, 1);
        le16(b, s.bits);
    } else {
        le32(b, W);
        le32(b, quint32(s.topDown ? -H : H));
        le16(b, 1);
        le16(b, s.bits);
        le32(b, s.compression);
        le32(b, quint32(pixels.size()));
        le32(b, 2835);
        le32(b, 2835);
        le32(b, quint32(s.palette.size()));
        le32(b, 0);
        if (s.headerSize > 40) {
            for (int i = 0; i < 4; ++i)
                le32(b, i < int(s.masks.size()) ? s.masks[i] : 0);
            le32(b, 0x73524742); // 'sRGB'
            while (b.size() < 14 + s.headerSize)
                b.append('\0');
        } else {
            for (quint32 m : s.masks)
                le32(b, m);
        }
    }
    for (QRgb c : s.palette) {
        b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (!core)
            b.append('\0');
    }
    return b + pixels;
}

// Packs rows bottom-up (or top-down) with 4-byte padding; value(x, y) gives the pixel's bits.
QByteArray packRows(int bits, bool topDown, const std::function<quint32(int, int)> &value)
{
    const int stride = ((W * bits + 31) / 32) * 4;
    QByteArray out;
    for (int r = 0; r < H; ++r) {
        const int y = topDown ? r : H - 1 - r;
        QByteArray row(stride, '\0');
        for (int x = 0; x < W; ++x) {
            const quint32 v = value(x, y);
            if (bits < 8) {
                const int bit = x * bits;
                row[bit / 8] = char(row[bit / 8] | (v << (8 - bits - bit % 8)));
            } else {
                for (int k = 0; k < bits / 8; ++k)
                    row[x * (bits / 8) + k] = char(v >> (8 * k));
            }
        }
        out += row;
    }
    return out;
}

QByteArray rle(bool four)
{
    // Each row: one encoded run for the first pixels, a literal block for the rest, then end of line.
    QByteArray out;
    for (int r = 0; r < H; ++r) {
        const int y = H - 1 - r;
        auto idx = [&](int x) { return paletteIndex(x, y); };
        int x = 0;
        int run = 1;
        while (run < 6 && idx(run) == idx(0))
            ++run;
        if (four) {
            out.append(char(run)).append(char((idx(0) << 4) | idx(0)));
        } else {
            out.append(char(run)).append(char(idx(0)));
        }
        x = run;
        const int literal = W - x;
        out.append('\0').append(char(literal));
        QByteArray lit;
        if (four) {
            for (int i = 0; i < literal; i += 2)
                lit.append(char((idx(x + i) << 4) | (i + 1 < literal ? idx(x + i + 1) : 0)));
        } else {
            for (int i = 0; i < literal; ++i)
                lit.append(char(idx(x + i)));
        }
        if (lit.size() % 2)
            lit.append('\0');
        out += lit;
        out.append('\0').append('\0');
    }
    out.append('\0').append('\1');
    return out;
}

quint32 pack565(QRgb c)
{
    return quint32(((qRed(c) * 31 + 127) / 255) << 11 | ((qGreen(c) * 63 + 127) / 255) << 5 | ((qBlue(c) * 31 + 127) / 255));
}

quint32 pack555(QRgb c)
{
    return quint32(((qRed(c) * 31 + 127) / 255) << 10 | ((qGreen(c) * 31 + 127) / 255) << 5 | ((qBlue(c) * 31 + 127) / 255));
}

void makeBmps()
{
    const QImage rgb = refRgb(), rgba = refRgba(), gray = refGray();
    std::vector<QRgb> pal16;
    for (int i = 0; i < 16; ++i)
        pal16.push_back(paletteColour(i));

    BmpSpec bw{40, 1};
    bw.palette = {qRgb(255, 255, 255), qRgb(0, 0, 0)}; // index 0 white: the palette must be honoured
    save("bmp1.bmp", writeBmp(bw, packRows(1, false, [](int x, int y) { return bwWhite(x, y) ? 0u : 1u; })));

    BmpSpec four{40, 4};
    four.palette = pal16;
    save("bmp4.bmp", writeBmp(four, packRows(4, false, [](int x, int y) { return quint32(paletteIndex(x, y)); })));
    BmpSpec four_rle = four;
    four_rle.compression = 2;
    save("bmp4_rle.bmp", writeBmp(four_rle, rle(true)));

    BmpSpec eight{40, 8};
    eight.palette = pal16;
    save("bmp8.bmp", writeBmp(eight, packRows(8, false, [](int x, int y) { return quint32(paletteIndex(x, y)); })));
    BmpSpec eight_rle = eight;
    eight_rle.compression = 1;
    save("bmp8_rle.bmp", writeBmp(eight_rle, rle(false)));

    BmpSpec grayTop{40, 8, 0, true};
    for (int i = 0; i < 256; ++i)
        grayTop.palette.push_back(qRgb(i, i, i));
    save("bmp8_gray_topdown.bmp",
         writeBmp(grayTop, packRows(8, true, [&](int x, int y) { return quint32(qRed(gray.pixel(x, y))); })));

    BmpSpec core8{12, 8};
    core8.palette = pal16;
    core8.palette.resize(256, qRgb(0, 0, 0));
    save("bmp8_core.bmp", writeBmp(core8, packRows(8, false, [](int x, int y) { return quint32(paletteIndex(x, y)); })));

    save("bmp16_555.bmp", writeBmp(BmpSpec{40, 16}, packRows(16, false, [](int x, int y) {
                                       return pack555(paletteColour(paletteIndex(x, y)));
                                   })));
    BmpSpec b565{40, 16, 3};
    b565.masks = {0xf800, 0x07e0, 0x001f};
    save("bmp16_565_bitfields.bmp", writeBmp(b565, packRows(16, false, [](int x, int y) {
                                                 return pack565(paletteColour(paletteIndex(x, y)));
                                             })));

    auto bgr = [&](int x, int y) { return quint32(rgb.pixel(x, y)) & 0xffffffu; };
    save("bmp24.bmp", writeBmp(BmpSpec{40, 24}, packRows(24, false, bgr)));
    save("bmp24_topdown.bmp", writeBmp(BmpSpec{40, 24, 0, true}, packRows(24, true, bgr)));
    save("bmp24_core.bmp", writeBmp(BmpSpec{12, 24}, packRows(24, false, bgr)));
    save("bmp32.bmp", writeBmp(BmpSpec{40, 32}, packRows(32, false, bgr)));

    BmpSpec swapped{40, 32, 3};
    swapped.masks = {0x000000ff, 0x0000ff00, 0x00ff0000};
    save("bmp32_bitfields_rgb_order.bmp", writeBmp(swapped, packRows(32, false, [&](int x, int y) {
                                                       const QRgb c = rgb.pixel(x, y);
                                                       return quint32(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
                                                   })));

    BmpSpec v5{124, 32, 3};
    v5.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    save("bmp32_v5_alpha.bmp",
         writeBmp(v5, packRows(32, false, [&](int x, int y) { return quint32(rgba.pixel(x, y)); })));

    // Damaged or crafted on purpose.
    auto header24 = [](qint32 w, qint32 h, quint32 offset, int bits = 24, quint32 compression = 0, quint32 used = 0) {
        QByteArray b("BM");
        le32(b, 0);
        le32(b, 0);
        le32(b, offset);
        le32(b, 40);
        le32(b, quint32(w));
        le32(b, quint32(h));
        le16(b, 1);
        le16(b, bits);
        le32(b, compression);
        le32(b, 0);
        le32(b, 0);
        le32(b, 0);
        le32(b, used);
        le32(b, 0);
        return b;
    };
    save("bad_bmp_huge.bmp", header24(100000, 100000, 54) + QByteArray(64, '\x7f'));
    save("bad_bmp_short_pixels.bmp", header24(5000, 5000, 54) + QByteArray(100, '\x7f'));
    save("bad_bmp_offset.bmp", header24(4, 4, 0x7fffff00) + QByteArray(64, '\x7f'));
    save("bad_bmp_palette.bmp", header24(4, 4, 54, 8, 0, 256) + QByteArray(40, '\x10'));
    QByteArray runaway = header24(W, H, 54 + 64, 8, 1, 16) + QByteArray(64, '\x20');
    for (int i = 0; i < 10; ++i)
        runaway.append(char(5)).append(char(1)); // runs, but never an end of picture
    save("bad_bmp_rle_runaway.bmp", runaway);
    // A few bytes that would paint an 8000 x 8000 picture: one run, then the end-of-picture code.
    save("bad_bmp_rle_bomb.bmp", header24(8000, 8000, 54 + 64, 8, 1, 16) + QByteArray(64, '\x20') + QByteArray("\x05\x01\x00\x01", 4));
    QByteArray masks = header24(4, 4, 66, 32, 3);
    le32(masks, 0x00f0f000); // not one run of bits
    le32(masks, 0x0000000f);
    le32(masks, 0x00000f00);
    save("bad_bmp_masks.bmp", masks + QByteArray(64, '\x33'));
}

// ---- JPEG through libjpeg -----------------------------------------------------------------------------------

QByteArray writeJpeg(J_COLOR_SPACE space, int components, bool progressive, bool fullChroma,
                     const std::function<void(int, std::vector<JSAMPLE> &)> &row)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = W;
    c.image_height = H;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (space == JCS_CMYK)
        c.write_Adobe_marker = TRUE;
    if (fullChroma && components == 3) {
        for (int i = 0; i < 3; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> r;
    while (c.next_scanline < c.image_height) {
        r.clear();
        row(int(c.next_scanline), r);
        JSAMPROW p = r.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    free(buffer);
    return out;
}

void makeJpegs()
{
    const QImage rgb = refRgb(), gray = refGray();
    auto rgbRow = [&](int y, std::vector<JSAMPLE> &r) {
        for (int x = 0; x < W; ++x) {
            const QRgb c = rgb.pixel(x, y);
            r.insert(r.end(), {JSAMPLE(qRed(c)), JSAMPLE(qGreen(c)), JSAMPLE(qBlue(c))});
        }
    };
    save("jpeg_rgb420.jpg", writeJpeg(JCS_RGB, 3, false, false, rgbRow));
    save("jpeg_rgb444_progressive.jpg", writeJpeg(JCS_RGB, 3, true, true, rgbRow));
    save("jpeg_gray.jpg", writeJpeg(JCS_GRAYSCALE, 1, false, false, [&](int y, std::vector<JSAMPLE> &r) {
             for (int x = 0; x < W; ++x)
                 r.push_back(JSAMPLE(qRed(gray.pixel(x, y))));
         }));
    // Adobe's inverted CMYK: stored values are 255 minus the ink, so no ink at all gives back R, G, B.
    save("jpeg_cmyk_adobe.jpg", writeJpeg(JCS_CMYK, 4, false, false, [&](int y, std::vector<JSAMPLE> &r) {
             for (int x = 0; x < W; ++x) {
                 const QRgb c = rgb.pixel(x, y);
                 r.insert(r.end(), {JSAMPLE(qRed(c)), JSAMPLE(qGreen(c)), JSAMPLE(qBlue(c)), JSAMPLE(255)});
             }
         }));

    QByteArray huge = writeJpeg(JCS_GRAYSCALE, 1, false, false, [&](int, std::vector<JSAMPLE> &r) {
        r.assign(W, 128);
    });
    const int sof = huge.indexOf("\xff\xc0");
    // SOF0: length(2) precision(1) height(2) width(2)
    huge[sof + 5] = char(0xfd);
    huge[sof + 6] = char(0xe8);
    huge[sof + 7] = char(0xfd);
    huge[sof + 8] = char(0xe8);
    save("bad_jpeg_huge.jpg", huge);

    // Headers that promise more rows than the data holds: a few hundred bytes cannot fill them.
    auto withSize = [](QByteArray jpeg, int width, int height) {
        int sof = jpeg.indexOf("\xff\xc0");
        if (sof < 0)
            sof = jpeg.indexOf("\xff\xc2");
        jpeg[sof + 5] = char(height >> 8);
        jpeg[sof + 6] = char(height);
        jpeg[sof + 7] = char(width >> 8);
        jpeg[sof + 8] = char(width);
        return jpeg;
    };
    const QByteArray grayJpeg = writeJpeg(JCS_GRAYSCALE, 1, false, false, [&](int y, std::vector<JSAMPLE> &r) {
        for (int x = 0; x < W; ++x)
            r.push_back(JSAMPLE(qRed(gray.pixel(x, y))));
    });
    save("bad_jpeg_size_not_filled.jpg", withSize(grayJpeg, 8192, 8192));
    save("bad_jpeg_rows_missing.jpg", withSize(grayJpeg, W, H * 40));
    save("bad_jpeg_progressive_rows_missing.jpg", withSize(writeJpeg(JCS_RGB, 3, true, true, rgbRow), W, H * 40));
}

// ---- JPEG 2000 through OpenJPEG ------------------------------------------------------------------------------

struct OutStream
{
    QByteArray bytes;
    qint64 pos = 0;
};

OPJ_SIZE_T opjWrite(void *buffer, OPJ_SIZE_T n, void *user)
{
    auto *s = static_cast<OutStream *>(user);
    if (s->pos + qint64(n) > s->bytes.size())
        s->bytes.resize(s->pos + qint64(n));
    std::memcpy(s->bytes.data() + s->pos, buffer, n);
    s->pos += qint64(n);
    return n;
}

OPJ_OFF_T opjSkip(OPJ_OFF_T n, void *user)
{
    auto *s = static_cast<OutStream *>(user);
    s->pos += n;
    if (s->pos > s->bytes.size())
        s->bytes.resize(s->pos);
    return n;
}

OPJ_BOOL opjSeek(OPJ_OFF_T n, void *user)
{
    auto *s = static_cast<OutStream *>(user);
    s->pos = n;
    if (s->pos > s->bytes.size())
        s->bytes.resize(s->pos);
    return OPJ_TRUE;
}

// values(component, x, y)
QByteArray writeJ2k(OPJ_CODEC_FORMAT format, int components, int precision, OPJ_COLOR_SPACE space,
                    bool lastIsAlpha, const std::function<int(int, int, int)> &values)
{
    std::vector<opj_image_cmptparm_t> parms(static_cast<size_t>(components));
    for (auto &p : parms) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = W;
        p.h = H;
        p.prec = OPJ_UINT32(precision);
        p.sgnd = 0;
    }
    opj_image_t *image = opj_image_create(OPJ_UINT32(components), parms.data(), space);
    image->x1 = W;
    image->y1 = H;
    for (int c = 0; c < components; ++c) {
        if (lastIsAlpha && c == components - 1)
            image->comps[c].alpha = 1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                image->comps[c].data[y * W + x] = values(c, x, y);
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0; // lossless
    params.cp_disto_alloc = 1;
    params.numresolution = 3;
    params.tcp_mct = components >= 3 ? 1 : 0;
    opj_codec_t *codec = opj_create_compress(format);
    opj_setup_encoder(codec, &params, image);
    OutStream out;
    opj_stream_t *stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, opjWrite);
    opj_stream_set_skip_function(stream, opjSkip);
    opj_stream_set_seek_function(stream, opjSeek);
    if (!opj_start_compress(codec, image, stream) || !opj_encode(codec, stream) || !opj_end_compress(codec, stream))
        qFatal("OpenJPEG failed");
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return out.bytes;
}

void makeJpeg2000s()
{
    const QImage rgb = refRgb(), rgba = refRgba(), gray = refGray();
    auto rgbValue = [&](int c, int x, int y) {
        const QRgb p = rgb.pixel(x, y);
        return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
    };
    save("jp2_rgb.jp2", writeJ2k(OPJ_CODEC_JP2, 3, 8, OPJ_CLRSPC_SRGB, false, rgbValue));
    save("j2k_rgb.j2k", writeJ2k(OPJ_CODEC_J2K, 3, 8, OPJ_CLRSPC_SRGB, false, rgbValue));
    save("jp2_rgba.jp2", writeJ2k(OPJ_CODEC_JP2, 4, 8, OPJ_CLRSPC_SRGB, true, [&](int c, int x, int y) {
             const QRgb p = rgba.pixel(x, y);
             return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : c == 2 ? qBlue(p) : qAlpha(p);
         }));
    // 12-bit samples: v * 16 + v / 16 scales back to v exactly.
    save("j2k_gray12.j2k", writeJ2k(OPJ_CODEC_J2K, 1, 12, OPJ_CLRSPC_GRAY, false, [&](int, int x, int y) {
             const int v = qRed(gray.pixel(x, y));
             return v * 16 + v / 16;
         }));

    QByteArray huge = writeJ2k(OPJ_CODEC_J2K, 1, 8, OPJ_CLRSPC_GRAY, false, [](int, int x, int) { return x; });
    // SIZ after the 2-byte SOC: marker(2) length(2) Rsiz(2) Xsiz(4) Ysiz(4) XOsiz(4) YOsiz(4) XTsiz(4) YTsiz(4).
    for (int offset : {8, 12, 24, 28}) { // Xsiz, Ysiz and the tile size
        huge[offset] = char(0x00);
        huge[offset + 1] = char(0x03);
        huge[offset + 2] = char(0x0d);
        huge[offset + 3] = char(0x40);
    }
    save("bad_j2k_huge.j2k", huge);

    // SIZ fields are big-endian 32-bit numbers.
    auto put32 = [](QByteArray &b, int offset, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[offset + i] = char(v >> (24 - 8 * i));
    };
    // 8000 x 8000 pixels in 64 x 64 tiles (15,625 of them) with the data of one tile.
    QByteArray tiles = writeJ2k(OPJ_CODEC_J2K, 3, 8, OPJ_CLRSPC_SRGB, false, rgbValue);
    put32(tiles, 8, 8000);
    put32(tiles, 12, 8000);
    put32(tiles, 24, 64);
    put32(tiles, 28, 64);
    save("bad_j2k_tiles_missing.j2k", tiles);
    // One tile of 8000 x 8000 pixels, whole in name only: a few hundred bytes of data.
    QByteArray bigTile = writeJ2k(OPJ_CODEC_J2K, 1, 8, OPJ_CLRSPC_GRAY, false, [](int, int x, int) { return x; });
    for (int offset : {8, 12, 24, 28})
        put32(bigTile, offset, 8000);
    save("bad_j2k_size_not_filled.j2k", bigTile);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    g_dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_dir);
    const struct
    {
        const char *name;
        QImage image;
    } refs[] = {{"ref_rgb.png", refRgb()},          {"ref_rgba.png", refRgba()},
                {"ref_gray.png", refGray()},        {"ref_gray_alpha.png", refGrayAlpha()},
                {"ref_palette.png", refPalette()},  {"ref_palette_alpha.png", refPaletteAlpha()},
                {"ref_bw.png", refBw()}};
    for (const auto &r : refs) {
        if (!r.image.save(g_dir + "/" + r.name, "PNG"))
            qFatal("cannot write %s", r.name);
    }
    makePngs();
    makeBmps();
    makeJpegs();
    makeJpeg2000s();
    return 0;
}
