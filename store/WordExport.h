#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class TUniConnection;

// The document that the export to a word processor makes of study items, in the reading layout's document
// variant: the centred title "背诵内容", then for each item, numbered from 1 in the order of the keys, its
// head "第n题：标题" (or "第n题"), kept on the page of what follows it, its keywords, its content line by line,
// each picture in a paragraph of its own followed by an empty one, and one empty paragraph to close the item;
// the document ends with the last item's last line, not with empty paragraphs; margins of 40 points and page
// numbers in the footer.
//
// Pictures go into the document with their stored bytes; they are read from the database a few at a time
// while another thread writes the file, so the number of pictures does not change how much memory the
// export needs. From `SecondReaderFrom` bytes of pictures on, a second connection to the same file reads
// them too, on a thread of its own: it sees what `connection` has committed (with a transaction open, the
// export reads on `connection` alone), and while it reads, a write from `progress` may find the file busy.
// A stored picture that is not a PNG file becomes the paragraph "【图片无法显示】" and the export goes on.
// A key that no item has gives its head alone.
//
// The file is written under another name and renamed at the end: a failure raises (ZipError, or
// EDatabaseError from the database, or what `progress` raised) and leaves no file, and a file of that name
// as it was; the paragraphs wait in temporary files beside it until then. Such files that an export
// stopped by force left in the folder are cleared away first.
inline constexpr qint64 SecondReaderFrom = 64 * 1024 * 1024;
void WriteItemsDocument(TUniConnection &connection, const QStringList &keys, const QString &fileName,
                        const std::function<void(double share)> &progress = {});

// Where an export goes: "背诵内容-yyyyMMdd-hhmmss.docx" in the user's documents folder (the home folder
// when there is none), with a number added when that name is taken.
QString NewExportFileName();
