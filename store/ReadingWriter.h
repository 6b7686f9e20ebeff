#pragma once

#include "store/ReadingLayout.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class TRichViewEdit;

// Writes the reading layout into the program's rich-text views. Fonts go through the data module's font
// helper (a stand-in before there is one), which stays bound to the view written last.

// Empties `editor` for a new item: writable, every paragraph in the layout's style.
void startReading(TRichViewEdit *editor);

// Writes `blocks` at the caret, each as a paragraph ended by "\r\n". `pictureOf` is asked once for each
// picture block, in order, for the picture to show; where it gives a null picture, the layout's
// placeholder stands in its place.
void writeReading(TRichViewEdit *editor, const QList<ReadingLayout::Block> &blocks,
                  const std::function<QImage(const QString &key)> &pictureOf);

// Lays the document out, scrolls it to the top and makes it read-only.
void finishReading(TRichViewEdit *editor);
