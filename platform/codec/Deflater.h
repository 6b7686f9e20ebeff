#pragma once

#include <QByteArray>

#include <zlib.h>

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
