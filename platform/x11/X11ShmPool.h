#pragma once

#include <cstddef>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;
class X11ShmSegment;

// Keeps the shared memory of screen grabs for the next ones. A fresh segment costs far more than the
// grab itself: both the server and we fault in every page of it again (about 8,000 pages for a
// 3840 x 2160 screen). A segment stays, attached on both sides, as long as the connection lives: one for
// each of the last few sizes grabbed, so that every monitor of a desktop keeps its own.
// GUI thread only.
class X11ShmPool
{
public:
    explicit X11ShmPool(Display *display);
    ~X11ShmPool();
    X11ShmPool(const X11ShmPool &) = delete;
    X11ShmPool &operator=(const X11ShmPool &) = delete;

    // A segment of at least `size` bytes attached to the server, or nullptr when the server cannot
    // share memory with us.
    std::unique_ptr<X11ShmSegment> take(std::size_t size);
    // Done with `segment`: kept for the next grab, or freed.
    void giveBack(std::unique_ptr<X11ShmSegment> segment);
    // Whether a kept segment is ready for a grab of `size` bytes.
    bool holds(std::size_t size) const;

    // The connection closes. With `serverReachable` the kept segments are detached properly first;
    // without it (the connection is gone already) nothing more is said to the server, which drops a
    // closed client's segments by itself. Segments given back afterwards are simply freed.
    void forgetDisplay(bool serverReachable);

    // More sizes than this and the one grabbed longest ago goes.
    static constexpr std::size_t MaxKept = 4;

private:
    Display *m_display;
    std::vector<std::unique_ptr<X11ShmSegment>> m_kept; // the latest first
};
