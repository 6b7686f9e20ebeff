#pragma once

#include <QList>
#include <QString>

// The languages the recognition layer reads, numbered by their locale ids as the dialog passes them.
enum class OcrLanguage { SimplifiedChinese = 2052, English = 9 };

// One recognised word and the line it belongs to. Line ids count the picture's text lines from 0 in
// reading order; words of one line share the id.
struct OcrWord
{
    QString text;
    int lineId = 0;

    friend bool operator==(const OcrWord &, const OcrWord &) = default;
};

// What a recognition found: the engine's own text of the page and its words in reading order.
struct OcrLayout
{
    // Lines end with "\n", blocks are separated by an empty line; no trailing line break.
    QString text;
    QList<OcrWord> words;
};
