#include "platform/ZipArchive.h"

#include "platform/codec/Deflater.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace {

constexpr qint64 PieceSize = 1024 * 1024;

ZipError errorFrom(int zipCode, int systemCode)
{
    using Kind = ZipError::Kind;
    const bool systemKind = zip_error_get_sys_type(zipCode) == ZIP_ET_SYS;
    if (systemKind && (systemCode == ENOSPC || systemCode == EDQUOT))
        return ZipError(Kind::NoSpace, QStringLiteral("磁盘空间不足"), zipCode, systemCode);
    switch (zipCode) {
    case ZIP_ER_NOZIP:
        return ZipError(Kind::NotAnArchive, QStringLiteral("不是ZIP压缩文件"), zipCode, systemCode);
    case ZIP_ER_CRC:
        return ZipError(Kind::Damaged, QStringLiteral("压缩文件已损坏（校验和不符）"), zipCode, systemCode);
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return ZipError(Kind::Damaged, QStringLiteral("压缩文件已损坏（压缩数据无效）"), zipCode, systemCode);
    case ZIP_ER_EOF:
        return ZipError(Kind::Damaged, QStringLiteral("压缩文件已损坏（文件不完整）"), zipCode, systemCode);
    case ZIP_ER_INCONS:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_EXISTS: // two entries of one name
        return ZipError(Kind::Damaged, QStringLiteral("压缩文件已损坏（目录不一致）"), zipCode, systemCode);
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return ZipError(Kind::Damaged, QStringLiteral("压缩文件使用了不支持的压缩或加密方式"), zipCode, systemCode);
    case ZIP_ER_NOENT:
        return ZipError(Kind::Io, QStringLiteral("文件不存在"), zipCode, systemCode);
    case ZIP_ER_MEMORY:
        return ZipError(Kind::Other, QStringLiteral("内存不足"), zipCode, systemCode);
    default:
        break;
    }
    if (systemKind && systemCode != 0)
        return ZipError(Kind::Io, QString::fromLocal8Bit(std::strerror(systemCode)), zipCode, systemCode);
    zip_error_t error;
    zip_error_init_with_code(&error, zipCode);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return ZipError(Kind::Other, text, zipCode, systemCode);
}

ZipError errorFrom(zip_error_t *error)
{
    return errorFrom(zip_error_code_zip(error), zip_error_code_system(error));
}

ZipError deviceError(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    if (file && file->error() == QFileDevice::ResourceError)
        return ZipError(ZipError::Kind::NoSpace, QStringLiteral("磁盘空间不足"), ZIP_ER_WRITE, ENOSPC);
    return ZipError(ZipError::Kind::Io, device.errorString(), ZIP_ER_WRITE, 0);
}

ZipError tooLarge()
{
    return ZipError(ZipError::Kind::Damaged, QStringLiteral("压缩文件已损坏（大小不符）"), ZIP_ER_INCONS, 0);
}

struct FileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using OpenEntry = std::unique_ptr<zip_file_t, FileCloser>;

// Reads the entry piece by piece and hands each piece to `sink`. More bytes than declared, fewer at the
// end, or a checksum that does not match raise: a crafted size never makes this read on without end.
template<typename Sink>
void readEntry(zip *archive, int index, qint64 limit, Sink sink)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0)
        throw errorFrom(zip_get_error(archive));
    const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    if (declared < 0 || declared > limit)
        throw tooLarge();
    OpenEntry file(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!file)
        throw errorFrom(zip_get_error(archive));
    QByteArray piece(int(std::min(PieceSize, std::max<qint64>(declared, 1)) + 1), Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), piece.data(), zip_uint64_t(piece.size()));
        if (n < 0)
            throw errorFrom(zip_file_get_error(file.get()));
        if (n == 0)
            break;
        done += n;
        if (done > declared)
            throw tooLarge();
        sink(piece.constData(), qint64(n), done, declared);
    }
    if (done != declared)
        throw tooLarge();
}

} // namespace

ZipError::ZipError(Kind kind, const QString &message, int zipCode, int systemCode)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_zipCode(zipCode)
    , m_systemCode(systemCode)
{
}

// ---- reading

void ZipReader::Closer::operator()(zip *archive) const
{
    zip_discard(archive);
}

ZipReader::ZipReader(const QString &fileName)
{
    int code = 0;
    zip *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        throw errorFrom(code, code == ZIP_ER_NOENT ? ENOENT : errno);
    m_archive.reset(archive);
}

ZipReader ZipReader::fromBytes(const QByteArray &bytes)
{
    ZipReader reader;
    reader.m_bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(reader.m_bytes.constData(), zip_uint64_t(reader.m_bytes.size()), 0, &error);
    if (!source) {
        const ZipError failure = errorFrom(&error);
        zip_error_fini(&error);
        throw failure;
    }
    zip *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_source_free(source);
        const ZipError failure = errorFrom(&error);
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
    reader.m_archive.reset(archive);
    return reader;
}

ZipReader::ZipReader(ZipReader &&) noexcept = default;
ZipReader &ZipReader::operator=(ZipReader &&) noexcept = default;
ZipReader::~ZipReader() = default;

int ZipReader::count() const
{
    const zip_int64_t n = zip_get_num_entries(m_archive.get(), 0);
    return int(std::clamp<zip_int64_t>(n, 0, std::numeric_limits<int>::max()));
}

void ZipReader::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        throw ZipError(ZipError::Kind::Other, QStringLiteral("压缩文件中没有第%1项").arg(index + 1), ZIP_ER_INVAL, 0);
}

ZipReader::Entry ZipReader::entry(int index) const
{
    checkIndex(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &st) != 0)
        throw errorFrom(zip_get_error(m_archive.get()));
    Entry e;
    e.name = QString::fromUtf8(st.name ? st.name : "");
    e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : -1;
    e.stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    return e;
}

QList<int> ZipReader::indexesOf(const QString &name) const
{
    QList<int> found;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const char *stored = zip_get_name(m_archive.get(), zip_uint64_t(i), 0);
        if (stored && QString::fromUtf8(stored) == name)
            found.append(i);
    }
    return found;
}

QByteArray ZipReader::read(int index, qint64 limit) const
{
    checkIndex(index);
    QByteArray bytes;
    readEntry(m_archive.get(), index, limit, [&bytes](const char *data, qint64 n, qint64, qint64 total) {
        if (bytes.isEmpty())
            bytes.reserve(qsizetype(total));
        bytes.append(data, qsizetype(n));
    });
    return bytes;
}

void ZipReader::copyTo(int index, QIODevice &out, const std::function<void(qint64, qint64)> &progress) const
{
    checkIndex(index);
    readEntry(m_archive.get(), index, std::numeric_limits<qint64>::max(),
              [&](const char *data, qint64 n, qint64 done, qint64 total) {
                  if (out.write(data, n) != n)
                      throw deviceError(out);
                  if (progress)
                      progress(done, total);
              });
}

// ---- writing

// An entry whose bytes this layer hands to libzip while commit() writes: loaded, or read from a file. A
// deflated entry is deflated here, in bands on several cores, and handed over compressed with its checksum.
struct ZipWriter::Entry {
    qint64 size = 0;
    std::function<QByteArray()> load; // the bytes, or else
    QString fileName;                 // the file that holds them
    int level = 0;                    // deflate level; 0: stored, handed over as they are
    bool deflatedAlready = false;     // the file holds the raw deflate stream, of `size` bytes with `crc`
    time_t mtime = 0;
    zip_error_t error;
    QString failure;

    // While libzip reads the entry.
    QByteArray bytes;
    QFile file;
    std::unique_ptr<StreamingDeflate> deflate;
    QByteArray deflated;    // what the deflate handed out and libzip has yet to take, from `taken` on
    qsizetype taken = 0;
    qint64 position = 0;    // of the bytes read (of the stream, for one deflated already)
    qint64 compressedSize = 0;
    bool finished = false;
    quint32 crc = 0;

    Entry() { zip_error_init(&error); }
    ~Entry() { zip_error_fini(&error); }

    zip_int64_t fail(int code, const QString &why)
    {
        failure = why;
        zip_error_set(&error, code, 0);
        return -1;
    }

    void read(qint64 offset, qint64 length, uchar *out)
    {
        if (!fileName.isEmpty()) {
            qint64 done = 0;
            while (done < length) {
                const ssize_t n = ::pread(file.handle(), out + done, size_t(length - done), off_t(offset + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw errorFrom(ZIP_ER_READ, errno);
                if (n == 0)
                    throw ZipError(ZipError::Kind::Io, QStringLiteral("内容的大小在写入时改变了"), ZIP_ER_INCONS, 0);
                done += n;
            }
            return;
        }
        std::memcpy(out, bytes.constData() + offset, size_t(length));
    }

    zip_int64_t open()
    {
        position = 0;
        if (!deflatedAlready) {
            compressedSize = 0;
            finished = false;
        }
        deflated = QByteArray();
        taken = 0;
        if (!fileName.isEmpty()) {
            file.setFileName(fileName);
            if (!file.open(QIODevice::ReadOnly))
                return fail(ZIP_ER_READ, file.errorString());
            if (file.size() != (deflatedAlready ? compressedSize : size))
                return fail(ZIP_ER_INCONS, QStringLiteral("内容的大小在写入时改变了"));
        } else {
            bytes = load();
            if (bytes.size() != size)
                return fail(ZIP_ER_INCONS, QStringLiteral("内容的大小在写入时改变了"));
        }
        if (level > 0 && !deflatedAlready)
            deflate = std::make_unique<StreamingDeflate>(level, [this](const QByteArray &piece) { deflated += piece; });
        return 0;
    }

    zip_int64_t readInto(uchar *out, qint64 length)
    {
        if (!deflate) {
            const qint64 n = std::min(length, (deflatedAlready ? compressedSize : size) - position);
            read(position, n, out);
            position += n;
            return n;
        }
        // More of the input into the deflate until it hands out enough, or all of it.
        constexpr qint64 Chunk = 1024 * 1024;
        while (deflated.size() - taken < length && !finished) {
            if (position < size) {
                const qint64 n = std::min(Chunk, size - position);
                QByteArray chunk(n, Qt::Uninitialized);
                read(position, n, reinterpret_cast<uchar *>(chunk.data()));
                position += n;
                deflate->append(chunk);
            } else {
                deflate->finish();
                finished = true;
                crc = deflate->crc();
            }
        }
        const qint64 done = std::min<qint64>(length, deflated.size() - taken);
        std::memcpy(out, deflated.constData() + taken, size_t(done));
        taken += done;
        if (taken > Chunk) {
            deflated.remove(0, taken);
            taken = 0;
        }
        compressedSize += done;
        return done;
    }

    void close()
    {
        deflate.reset();
        file.close();
        bytes = QByteArray();
        deflated = QByteArray();
    }

    static zip_int64_t callback(void *state, void *data, zip_uint64_t len, zip_source_cmd_t command)
    {
        auto *self = static_cast<Entry *>(state);
        // Nothing may be thrown through the library.
        try {
            switch (command) {
            case ZIP_SOURCE_OPEN:
                return self->open();
            case ZIP_SOURCE_READ:
                return self->readInto(static_cast<uchar *>(data), qint64(std::min<zip_uint64_t>(len, 1 << 30)));
            case ZIP_SOURCE_CLOSE:
                self->close();
                return 0;
            case ZIP_SOURCE_STAT: {
                auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->error);
                if (!st)
                    return -1;
                zip_stat_init(st);
                st->size = zip_uint64_t(self->size);
                st->mtime = self->mtime;
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                if (self->level > 0) {
                    st->comp_method = ZIP_CM_DEFLATE;
                    st->valid |= ZIP_STAT_COMP_METHOD;
                    if (self->finished) {
                        st->crc = self->crc;
                        st->comp_size = zip_uint64_t(self->compressedSize);
                        st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
                    }
                }
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, len);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        } catch (const ZipError &e) {
            return self->fail(e.zipCode() ? e.zipCode() : ZIP_ER_READ, e.message());
        } catch (const std::bad_alloc &) {
            return self->fail(ZIP_ER_MEMORY, QStringLiteral("内存不足"));
        } catch (const std::exception &e) {
            return self->fail(ZIP_ER_READ, QString::fromUtf8(e.what()));
        } catch (...) {
            return self->fail(ZIP_ER_READ, QString());
        }
    }
};

void ZipWriter::Closer::operator()(zip *archive) const
{
    zip_discard(archive);
}

ZipWriter::ZipWriter(const QString &fileName)
    : m_fileName(fileName)
{
    int code = 0;
    zip *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw errorFrom(code, errno);
    m_archive.reset(archive);
}

ZipWriter::~ZipWriter()
{
    // The entries' state must outlive the archive that calls into it.
    m_archive.reset();
}

void ZipWriter::fail(const QString &what)
{
    ZipError error = errorFrom(zip_get_error(m_archive.get()));
    throw ZipError(error.kind(), what.isEmpty() ? error.message() : what, error.zipCode(), error.systemCode());
}

void ZipWriter::add(const QString &name, zip_source *source, Compression compression)
{
    if (!source)
        fail(QString());
    const zip_int64_t index = zip_file_add(m_archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(QString());
    }
    // A deflated entry comes compressed from its source; libzip only stores it.
    const bool stored = compression == Compression::Stored;
    if (zip_set_file_compression(m_archive.get(), zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
        fail(QString());
}

void ZipWriter::addEntry(const QString &name, std::shared_ptr<Entry> entry, Compression compression)
{
    entry->level = compression == Compression::Deflated ? m_level : 0;
    entry->mtime = std::time(nullptr);
    m_entries.append(entry);
    add(name, zip_source_function(m_archive.get(), &Entry::callback, entry.get()), compression);
}

void ZipWriter::addBytes(const QString &name, const QByteArray &bytes, Compression compression)
{
    // libzip reads the buffer only at commit(); a lazy entry keeps a reference to the bytes until then.
    addLazy(name, bytes.size(), [bytes] { return bytes; }, compression);
}

void ZipWriter::addFile(const QString &name, const QString &fileName, Compression compression)
{
    if (compression == Compression::Stored) {
        add(name, zip_source_file(m_archive.get(), QFile::encodeName(fileName).constData(), 0, -1), compression);
        return;
    }
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw errorFrom(ZIP_ER_READ, info.exists() ? EISDIR : ENOENT);
    auto entry = std::make_shared<Entry>();
    entry->size = info.size();
    entry->fileName = fileName;
    addEntry(name, entry, compression);
}

void ZipWriter::addDeflatedFile(const QString &name, const QString &fileName, qint64 size, quint32 crc)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw errorFrom(ZIP_ER_READ, info.exists() ? EISDIR : ENOENT);
    auto entry = std::make_shared<Entry>();
    entry->size = size;
    entry->fileName = fileName;
    entry->deflatedAlready = true;
    entry->compressedSize = info.size();
    entry->crc = crc;
    entry->finished = true;
    addEntry(name, entry, Compression::Deflated);
}

void ZipWriter::addLazy(const QString &name, qint64 size, std::function<QByteArray()> load, Compression compression)
{
    auto entry = std::make_shared<Entry>();
    entry->size = size;
    entry->load = std::move(load);
    addEntry(name, entry, compression);
}

void ZipWriter::setProgress(std::function<void(double)> progress)
{
    m_progress = std::move(progress);
    if (!m_progress) {
        zip_register_progress_callback_with_state(m_archive.get(), 0, nullptr, nullptr, nullptr);
        return;
    }
    zip_register_progress_callback_with_state(
        m_archive.get(), 0.01,
        [](zip_t *, double done, void *state) {
            // Nothing may be thrown through the library.
            try {
                (*static_cast<std::function<void(double)> *>(state))(done);
            } catch (...) {
            }
        },
        nullptr, &m_progress);
}

void ZipWriter::commit()
{
    if (!m_archive)
        throw ZipError(ZipError::Kind::Other, QStringLiteral("压缩文件已经写完"), ZIP_ER_INVAL, 0);
    if (zip_close(m_archive.get()) == 0) {
        (void)m_archive.release(); // zip_close freed it
        return;
    }
    // What an entry's source raised says more than the library's "read error".
    for (const auto &entry : std::as_const(m_entries)) {
        if (!entry->failure.isEmpty())
            fail(entry->failure);
    }
    fail(QString());
}
