#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

// Raised for a picture that cannot be read or written: the message says what is wrong in words a user
// understands. Decoding never crashes on bad input; it raises this instead.
class PictureCodecError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one picture codec layer of the program: PNG, BMP, JPEG and JPEG 2000 in, PNG and BMP out.
// libpng, libjpeg-turbo and OpenJPEG are called directly; BMP is read and written by our own code. Every
// function is reentrant, so several pictures may be decoded or encoded on worker threads at once.
namespace PictureCodec {

enum class Format { Unknown, Bmp, Png, Jpeg, Jpeg2000 };

// Recognises a picture by its first bytes, not by a file name.
Format detect(const QByteArray &bytes);

// Decodes a whole picture. Opaque pictures come back as QImage::Format_RGB32, pictures with transparency as
// QImage::Format_ARGB32 (not premultiplied). Raises PictureCodecError for empty, unknown, truncated or corrupt
// data, and for declared sizes beyond what any real picture has, before allocating for them. A file cut
// short is an error even where the library alone would hand back a partly gray picture.
QImage decode(const QByteArray &bytes);
// The same for a file; a file that cannot be read raises PictureCodecError naming it.
QImage decodeFile(const QString &fileName);

// Encodes losslessly with 8 bits per channel: RGB, or RGBA when the picture has transparent pixels. When
// the pixels allow it, the same pixels are written in a smaller PNG colour type (1-bit black and white,
// 8-bit gray, or a palette of up to 256 colours), which is faster to write and to read back; decoding gives
// the same pixels either way. Raises PictureCodecError for a null picture or when memory runs out.
//
// A `displayScale` above 1, the scale of the screen a capture was taken on, goes into the file as its
// density: 96 dots per inch (the desktop's logical pixel) times the scale. At 1 the file says nothing of it,
// as files did before.
QByteArray encodePng(const QImage &image, qreal displayScale = 1.0);
// The display scale a PNG file was written with by encodePng, read from its density without decoding it;
// 1 for a file without one, a density below 96 dots per inch or above eight times that, and any other
// format.
qreal displayScale(const QByteArray &bytes);
// Encodes as an uncompressed 24-bit bottom-up BMP; a picture with transparent pixels is written with 32
// bits and an alpha mask instead, so nothing is lost.
QByteArray encodeBmp(const QImage &image);

} // namespace PictureCodec
