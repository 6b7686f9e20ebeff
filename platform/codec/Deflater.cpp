#include "platform/codec/Deflater.h"

#include <algorithm>
#include <atomic>
#include <new>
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
