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
namespace PictureCodec {

enum class Format { Unknown, Bmp, Png, Jpeg, Jpeg2000 };

// Recognises a picture by its first bytes, not by a file name.
Format detect(const QByteArray &bytes);

// Decodes a whole picture. Opaque pictures come back as QImage::Format_RGB32, pictures with transparency as
// QImage::Format_ARGB32. Raises PictureCodecError for empty, unknown, truncated or corrupt data.
QImage decode(const QByteArray &bytes);
QImage decodeFile(const QString &fileName);

// Encodes as 8-bit RGB (RGBA when the picture has an alpha channel). Raises PictureCodecError on failure.
QByteArray encodePng(const QImage &image);
// Encodes as an uncompressed 24-bit bottom-up BMP.
QByteArray encodeBmp(const QImage &image);

} // namespace PictureCodec
