#pragma once

#include <QString>

namespace OcrText {

// The Chinese models know only ASCII commas, colons, brackets and the like, so a Chinese sentence
// comes back with "," for "，" and "(" for "（". Each such mark whose neighbours are Chinese becomes
// its full-width form; marks between Latin letters, digits and symbols (formulas, code, English) stay.
// Every change replaces one character by one, so positions in the text keep their meaning.
QString withChinesePunctuation(QString text);

} // namespace OcrText
