#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <zlib.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Deflate in pieces that others join into one stream, so that the pieces can be compressed on several
// cores at once: each piece is primed with the bytes that come before it (up to deflate's window of 32 KB),
// so hardly a byte is lost at the seams, and ends on a byte boundary, where the next piece's blocks follow.
class Deflater
{
public:
    static constexpr qsizetype Window = 32 * 1024;

    // Raw deflate, without a zlib header. Raises std::bad_alloc when zlib has no memory.
    Deflater(int level, int strategy = Z_DEFAULT_STRATEGY);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // Deflates `data` as the piece that follows `dictionary` (the last Window bytes of it count); the last
    // piece ends the stream. Once per Deflater.
    QByteArray deflate(const uchar *dictionary, qsizetype dictionaryLength, const uchar *data, qsizetype length,
                       bool last);

private:
    z_stream m_z{};
};

// Work that runs on several threads at this moment shares the cores: one job alone has all of them, eight
// at once have one each. Held while the work runs.
class CoreShare
{
public:
    CoreShare();
    ~CoreShare();
    CoreShare(const CoreShare &) = delete;
    CoreShare &operator=(const CoreShare &) = delete;

    // The threads this job may use now, at least one.
    int threads() const;
};

// One band of a stream deflated in bands: `data` after `dictionary`, at `level`, or in deflate's stored
// blocks when its first 64 KiB do not shrink (encrypted or compressed data costs no more than a copy then).
QByteArray deflateBand(int level, const uchar *dictionary, qsizetype dictionaryLength, const uchar *data,
                       qsizetype length, bool last);

// Deflates bytes as they come, in bands of 1 MiB on other cores, and hands the raw deflate stream in
// order to `write`, on the thread that appends; a few bands ahead at most, so that memory holds only those
// few. What deflating raises (no memory) is raised by append() or finish().
class StreamingDeflate
{
public:
    StreamingDeflate(int level, std::function<void(const QByteArray &)> write);
    ~StreamingDeflate();
    StreamingDeflate(const StreamingDeflate &) = delete;
    StreamingDeflate &operator=(const StreamingDeflate &) = delete;

    void append(QByteArrayView data);
    // Ends the stream and hands out the rest.
    void finish();

    qint64 size() const { return m_size; }    // bytes appended
    quint32 crc() const { return m_crc; }     // their checksum, once finished

private:
    static constexpr qsizetype BandSize = 1024 * 1024;
    struct Job
    {
        QByteArray dictionary;
        QByteArray data;
        bool last = false;
    };
    struct Done
    {
        QByteArray bytes;
        quint32 crc = 0;
        qsizetype length = 0;
    };
    void submit(bool last);
    void handOut(bool all);
    void work();

    const int m_level;
    const std::function<void(const QByteArray &)> m_write;
    const CoreShare m_cores;
    int m_ahead = 2;
    QByteArray m_band;
    QByteArray m_window; // the last bytes before m_band
    qint64 m_size = 0;
    quint32 m_crc = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QHash<int, Job> m_queued;
    QHash<int, Done> m_done;
    int m_submitted = 0;
    int m_taken = 0;
    int m_written = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::vector<std::jthread> m_workers; // last: they go first, while the state they use is still there
};
