#pragma once

#include <QByteArray>
#include <QImage>

// JPEG through libjpeg-turbo. Its error manager jumps back into a setjmp frame of ours instead of ending the
// program, and a file cut short is an error rather than a picture padded with gray.
namespace PictureCodec::Jpeg {

QImage decode(const QByteArray &bytes);

} // namespace PictureCodec::Jpeg
