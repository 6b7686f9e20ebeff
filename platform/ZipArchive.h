#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;
struct zip;
struct zip_source;

// Raised by the ZIP layer. `message()` says in words a user understands what went wrong; the kind lets a
// caller tell a damaged archive from a full disk.
class ZipError : public std::runtime_error
{
public:
    enum class Kind {
        NotAnArchive, // not a ZIP file at all
        Damaged,      // a ZIP file whose directory, compressed data, checksum or sizes do not hold together
        NoSpace,      // the disk (or the user's quota) is full
        Io,           // the system refused to read or write
        Other,
    };

    ZipError(Kind kind, const QString &message, int zipCode = 0, int systemCode = 0);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    int zipCode() const { return m_zipCode; }
    int systemCode() const { return m_systemCode; }

private:
    Kind m_kind;
    QString m_message;
    int m_zipCode;
    int m_systemCode;
};

// Reads a ZIP archive from a file or from memory. Entries are read whole or copied to a device in pieces;
// either way the bytes are checked against the entry's checksum and its declared size, so a damaged or
// crafted archive raises ZipError instead of handing back wrong or endless data.
class ZipReader
{
public:
    struct Entry {
        QString name;       // as stored: never used as a path by this layer
        qint64 size = 0;    // declared uncompressed size
        qint64 compressedSize = 0;
        bool stored = false; // not compressed
    };

    // Raises ZipError when the file cannot be read or is not a consistent ZIP archive.
    explicit ZipReader(const QString &fileName);
    // The archive in `bytes`; the reader keeps its own reference to them.
    static ZipReader fromBytes(const QByteArray &bytes);
    ZipReader(ZipReader &&) noexcept;
    ZipReader &operator=(ZipReader &&) noexcept;
    ~ZipReader();

    int count() const;
    Entry entry(int index) const;
    // Indexes of every entry whose stored name is exactly `name`, in archive order.
    QList<int> indexesOf(const QString &name) const;

    // The whole entry. Raises ZipError when it is larger than `limit` (declared or found), damaged, or
    // cannot be read.
    QByteArray read(int index, qint64 limit = 256 * 1024 * 1024) const;
    // Writes the entry to `out` in pieces of at most 1 MiB, calling `progress` with the bytes done so far
    // after each piece. Raises ZipError as read() does; a device that refuses to write raises with Kind
    // NoSpace or Io.
    void copyTo(int index, QIODevice &out, const std::function<void(qint64 done, qint64 total)> &progress = {}) const;

private:
    ZipReader() = default;
    void checkIndex(int index) const;

    struct Closer {
        void operator()(zip *archive) const;
    };
    std::unique_ptr<zip, Closer> m_archive;
    QByteArray m_bytes; // what a reader from memory reads
};

// Writes a new ZIP archive. Nothing reaches the target file before commit(): the archive is written to a
// temporary file beside it and renamed over it at the end, so a failure, or a writer dropped without
// commit(), leaves a file of that name as it was.
class ZipWriter
{
public:
    enum class Compression { Stored, Deflated };

    explicit ZipWriter(const QString &fileName);
    ~ZipWriter();

    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Deflate level 1 to 9 for the entries added after this call; zlib's default, 6, until then. Entries
    // are deflated in bands of 1 MiB on several cores; a band whose start does not shrink (encrypted or
    // compressed data) is stored in deflate's stored blocks instead, at the cost of a copy. Any reader
    // takes either.
    void setDeflateLevel(int level) { m_level = std::clamp(level, 1, 9); }

    void addBytes(const QString &name, const QByteArray &bytes, Compression compression);
    // The file is read only while commit() writes the archive.
    void addFile(const QString &name, const QString &fileName, Compression compression);
    // The file holds the entry already deflated, as a raw deflate stream of `size` bytes whose checksum
    // (CRC-32) is `crc`; it goes into the archive as it is.
    void addDeflatedFile(const QString &name, const QString &fileName, qint64 size, quint32 crc);
    // The entry's bytes come from `load`, called only while commit() writes this entry and released right
    // after it, so many large entries never sit in memory together. `size` is what `load` will return; an
    // entry whose loaded size differs fails the commit. What `load` raises fails the commit with its message.
    void addLazy(const QString &name, qint64 size, std::function<QByteArray()> load, Compression compression);

    // Called with the share done, from 0 to 1, while commit() writes.
    void setProgress(std::function<void(double)> progress);

    // Writes the archive and puts it in place. Raises ZipError; the target is then unchanged.
    void commit();

private:
    struct Entry;
    void add(const QString &name, zip_source *source, Compression compression);
    void addEntry(const QString &name, std::shared_ptr<Entry> entry, Compression compression);
    [[noreturn]] void fail(const QString &what);

    struct Closer {
        void operator()(zip *archive) const;
    };
    QString m_fileName;
    std::unique_ptr<zip, Closer> m_archive;
    int m_level = 6;
    std::function<void(double)> m_progress;
    QList<std::shared_ptr<Entry>> m_entries;
};
