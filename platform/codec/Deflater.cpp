#include "platform/codec/Deflater.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

Deflater::Deflater(int level, int strategy)
{
    if (deflateInit2(&m_z, level, Z_DEFLATED, -MAX_WBITS, 9, strategy) != Z_OK)
        throw std::bad_alloc();
}

Deflater::~Deflater()
{
    deflateEnd(&m_z);
}

QByteArray Deflater::deflate(const uchar *dictionary, qsizetype dictionaryLength, const uchar *data, qsizetype length,
                             bool last)
{
    const qsizetype primed = std::min(dictionaryLength, Window);
    if (primed > 0)
        deflateSetDictionary(&m_z, dictionary + dictionaryLength - primed, uInt(primed));
    QByteArray out(qsizetype(deflateBound(&m_z, uLong(length))) + 64, Qt::Uninitialized);
    m_z.next_in = const_cast<uchar *>(data);
    m_z.avail_in = uInt(length);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        m_z.next_out = reinterpret_cast<uchar *>(out.data()) + m_z.total_out;
        m_z.avail_out = uInt(out.size() - qsizetype(m_z.total_out));
        const int status = ::deflate(&m_z, flush);
        if (status == Z_STREAM_END || (!last && status == Z_OK && m_z.avail_out > 0))
            break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw std::bad_alloc();
        out.resize(out.size() * 2);
    }
    out.resize(qsizetype(m_z.total_out));
    return out;
}

namespace {

std::atomic<int> sharing{0};

} // namespace

CoreShare::CoreShare()
{
    ++sharing;
}

CoreShare::~CoreShare()
{
    --sharing;
}

int CoreShare::threads() const
{
    return std::max(1, int(std::thread::hardware_concurrency()) / std::max(1, sharing.load()));
}

QByteArray deflateBand(int level, const uchar *dictionary, qsizetype dictionaryLength, const uchar *data,
                       qsizetype length, bool last)
{
    constexpr qsizetype ProbeSize = 64 * 1024;
    const qsizetype probe = std::min(length, ProbeSize);
    const bool shrinks = level > 0 && probe > 0
        && Deflater(level).deflate(nullptr, 0, data, probe, true).size() < probe * 98 / 100;
    return Deflater(shrinks ? level : 0).deflate(dictionary, shrinks ? dictionaryLength : 0, data, length, last);
}

StreamingDeflate::StreamingDeflate(int level, std::function<void(const QByteArray &)> write)
    : m_level(level)
    , m_write(std::move(write))
{
    const int threads = m_cores.threads();
    m_ahead = 2 * threads;
    m_band.reserve(BandSize);
    try {
        for (int t = 0; t < threads; ++t)
            m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error &) {
        if (m_workers.empty())
            throw;
    }
}

StreamingDeflate::~StreamingDeflate()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
}

void StreamingDeflate::append(QByteArrayView data)
{
    m_size += data.size();
    while (!data.isEmpty()) {
        const qsizetype n = std::min(data.size(), BandSize - m_band.size());
        m_band.append(data.first(n));
        data = data.sliced(n);
        if (m_band.size() == BandSize)
            submit(false);
    }
}

void StreamingDeflate::finish()
{
    submit(true);
    handOut(true);
}

void StreamingDeflate::submit(bool last)
{
    Job job{m_window, m_band, last};
    m_window = m_band.size() >= Deflater::Window ? m_band.right(Deflater::Window)
                                                 : (m_window + m_band).right(Deflater::Window);
    m_band = QByteArray();
    m_band.reserve(BandSize);
    {
        const std::lock_guard lock(m_mutex);
        m_queued.insert(m_submitted++, std::move(job));
    }
    m_changed.notify_all();
    handOut(false);
}

// Writes the bands that are done, in order; waits while too many are on their way, or for all of them.
void StreamingDeflate::handOut(bool all)
{
    for (;;) {
        Done done;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [this] { return m_failure || m_done.contains(m_written); };
            if (all ? m_written < m_submitted : m_submitted - m_written > m_ahead)
                m_changed.wait(lock, ready);
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (!m_done.contains(m_written))
                return;
            done = m_done.take(m_written++);
        }
        m_crc = quint32(crc32_combine(m_crc, done.crc, z_off_t(done.length)));
        m_write(done.bytes);
    }
}

void StreamingDeflate::work()
{
    try {
        for (;;) {
            int index = 0;
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_taken < m_submitted; });
                if (m_stop)
                    return;
                index = m_taken++;
                job = m_queued.take(index);
            }
            const auto *data = reinterpret_cast<const uchar *>(job.data.constData());
            Done done;
            done.bytes = deflateBand(m_level, reinterpret_cast<const uchar *>(job.dictionary.constData()),
                                     job.dictionary.size(), data, job.data.size(), job.last);
            done.crc = quint32(crc32_z(0, data, size_t(job.data.size())));
            done.length = job.data.size();
            {
                const std::lock_guard lock(m_mutex);
                m_done.insert(index, std::move(done));
            }
            m_changed.notify_all();
        }
    } catch (...) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_failure)
                m_failure = std::current_exception();
        }
        m_changed.notify_all();
    }
}
