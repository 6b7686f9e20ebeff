#include "platform/codec/JpegDecoder.h"

#include "platform/codec/CodecSupport.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace PictureCodec::Jpeg {

using namespace PictureCodec::Support;

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void onErrorExit(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void onEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    // libjpeg only warns when the data runs out (the file ends, or a marker comes before the picture's
    // data is complete) and goes on decoding nothing, painting the rest gray; for us that file is
    // incomplete, and stopping here keeps a header that promises a huge picture from costing its size.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER) {
        errors->truncated = true;
        (*cinfo->err->format_message)(cinfo, errors->message);
        std::longjmp(errors->jump, 1);
    }
    ++cinfo->err->num_warnings;
}

void onOutputMessage(j_common_ptr)
{
}

// The decompressor and its error manager live here, outside every setjmp frame; the destructor releases
// libjpeg's memory whichever way decoding ended.
struct Decompressor
{
    Decompressor()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&errors, 0, sizeof errors);
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = onErrorExit;
        errors.pub.emit_message = onEmitMessage;
        errors.pub.output_message = onOutputMessage;
    }
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;

    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    bool created = false;
    // Known once the header is read: 8 x 8 blocks of all components, and whether the file comes in
    // several scans (progressive), so that libjpeg keeps the coefficients of the whole picture.
    qint64 blocks = 0;
    bool multipleScans = false;
};

constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

bool readHeader(Decompressor *d, const uchar *data, size_t size)
{
    if (setjmp(d->errors.jump))
        return false;
    d->created = true;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    if (d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK) {
        d->cinfo.out_color_space = JCS_CMYK;
    } else {
        // Straight into QImage's 32-bit layout, so the rows need no second pass.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        d->cinfo.out_color_space = JCS_EXT_BGRX;
#else
        d->cinfo.out_color_space = JCS_EXT_XRGB;
#endif
    }
    jpeg_calc_output_dimensions(&d->cinfo);
    for (int c = 0; c < d->cinfo.num_components; ++c)
        d->blocks += qint64(d->cinfo.comp_info[c].width_in_blocks) * d->cinfo.comp_info[c].height_in_blocks;
    d->multipleScans = jpeg_has_multiple_scans(&d->cinfo);
    return true;
}

// A memory source never suspends; should libjpeg hand back no row anyway, stop instead of spinning.
[[noreturn]] void stall(Decompressor *d)
{
    std::strncpy(d->errors.message, "decoder made no progress", sizeof d->errors.message - 1);
    std::longjmp(d->errors.jump, 1);
}

bool readPixels(Decompressor *d, uchar *bits, qsizetype stride, uchar *cmykRow)
{
    if (setjmp(d->errors.jump))
        return false;
    jpeg_decompress_struct &cinfo = d->cinfo;
    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    while (cinfo.output_scanline < cinfo.output_height) {
        uchar *target = bits + qsizetype(cinfo.output_scanline) * stride;
        if (!cmykRow) {
            JSAMPROW rows[8];
            const JDIMENSION wanted = qMin<JDIMENSION>(8, cinfo.output_height - cinfo.output_scanline);
            for (JDIMENSION i = 0; i < wanted; ++i)
                rows[i] = target + qsizetype(i) * stride;
            if (jpeg_read_scanlines(&cinfo, rows, wanted) == 0)
                stall(d);
            continue;
        }
        JSAMPROW row = cmykRow;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            stall(d);
        // Adobe writes CMYK inverted (255 = no ink), which is what nearly every CMYK JPEG carries.
        const bool inverted = cinfo.saw_Adobe_marker;
        auto *out = reinterpret_cast<quint32 *>(target);
        for (JDIMENSION x = 0; x < width; ++x) {
            const uchar *p = cmykRow + 4 * x;
            int c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

[[noreturn]] void failRead(const Decompressor &d)
{
    if (d.errors.truncated)
        fail(QStringLiteral("JPEG 图片数据不完整"));
    fail(QStringLiteral("JPEG 图片已损坏（%1）").arg(QString::fromLatin1(d.errors.message)));
}

} // namespace

QImage decode(const QByteArray &bytes)
{
    Decompressor d;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (!readHeader(&d, data, size_t(bytes.size())))
        failRead(d);
    const int width = int(d.cinfo.output_width);
    const int height = int(d.cinfo.output_height);
    checkDimensions(width, height);
    // Every 8 x 8 block of every component costs at least one bit of the file, whatever it shows.
    if (d.blocks > qint64(bytes.size()) * 8)
        failSizeNotFilled(width, height);
    if (d.multipleScans)
        checkWorkingMemory(width, height, d.blocks * DCTSIZE2 * qint64(sizeof(JCOEF)), bytes.size());
    QImage image = allocateImage(width, height, QImage::Format_RGB32);
    std::vector<uchar> cmykRow;
    if (d.cinfo.out_color_space == JCS_CMYK)
        cmykRow.resize(size_t(width) * 4);
    if (!readPixels(&d, image.bits(), image.bytesPerLine(), cmykRow.empty() ? nullptr : cmykRow.data()))
        failRead(d);
    return image;
}

} // namespace PictureCodec::Jpeg
