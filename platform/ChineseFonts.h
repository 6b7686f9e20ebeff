#pragma once

#include <QString>

// The windows name the faces "宋体" and "黑体", which a Linux desktop does not have: both names are
// substituted by the CJK faces of fonts-noto-cjk, so Chinese shows in a Song and a Hei face.
namespace ChineseFonts {

inline const QString SongTi = QStringLiteral("宋体");
inline const QString HeiTi = QStringLiteral("黑体");

// Registers the substitutes with Qt's font database; needs the Qt application. Safe to call again.
void installSubstitutes();

} // namespace ChineseFonts
