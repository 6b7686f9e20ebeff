#pragma once

#include <QStringList>

class QTextDocument;

// A rich-text document as one line per paragraph, a picture reading as "<key WxH>": what a reader sees,
// in a form tests can compare.
QStringList DocumentLines(const QTextDocument *document);
