#pragma once

#include <QString>

namespace OcrText {

// The Chinese models know only ASCII commas, colons, brackets and the like, so a Chinese sentence
// comes back with "," for "，" and "(" for "（". Each such mark that stands in Chinese text becomes its
// full-width form: beside Chinese characters, and beside Latin words and numbers set within Chinese
// ("铅笔(HB)", "例2:已知", "第1~5题", "是多少kg?"); marks between Latin letters, digits and symbols
// (formulas, code, English) stay. A round bracket the engine read as an angle or book bracket, and a
// degree sign read as a closing quote, get their own shape back. Every change replaces one character by
// one, so positions in the text keep their meaning.
QString withChinesePunctuation(QString text);

} // namespace OcrText
