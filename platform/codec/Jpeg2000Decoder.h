#pragma once

#include <QByteArray>
#include <QImage>

// JPEG 2000 through OpenJPEG, from memory: the .jp2 file format and raw .j2k codestreams. Decoding is strict,
// so a cut codestream is an error instead of a blurred partial picture.
namespace PictureCodec::Jpeg2000 {

enum class Container { Jp2, Codestream };

QImage decode(const QByteArray &bytes, Container container);

} // namespace PictureCodec::Jpeg2000
