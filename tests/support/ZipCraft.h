#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// ZIP archives made for tests, and byte-level changes to them that make them damaged or crafted in ways no
// honest writer would.
namespace ZipCraft {

using Entries = QList<std::pair<QString, QByteArray>>;

// An archive of the entries in order, deflated or stored, made with the program's own ZIP writer. Names
// are stored as given, "../x" and "/x" included.
QByteArray archive(const Entries &entries, bool deflated = true);

// Offsets of the entry's local header and central directory record; -1 when there is no such entry.
qsizetype localHeader(const QByteArray &zip, int index);
qsizetype centralRecord(const QByteArray &zip, int index);

// Writes `name` over the entry's name in both headers; it must be as long as the stored one.
void renameEntry(QByteArray &zip, int index, const QByteArray &name);
// Writes `size` as the entry's uncompressed size in both headers, so the archive still looks consistent.
void setDeclaredSize(QByteArray &zip, int index, quint32 size);
// Flips one byte in the middle of the entry's stored data.
void flipDataByte(QByteArray &zip, int index);

} // namespace ZipCraft
