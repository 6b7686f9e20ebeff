#pragma once

#include <cstddef>
#include <memory>

typedef struct _XDisplay Display;
class X11ShmSegment;

// Keeps the shared memory of the last screen grab for the next one. A fresh segment costs far more
// than the grab itself: both the server and we fault in every page of it again (about 8,000 pages for
// a 3840 x 2160 screen). One segment stays, attached on both sides, as long as the connection lives.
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

    // The connection closes. With `serverReachable` the kept segment is detached properly first;
    // without it (the connection is gone already) nothing more is said to the server, which drops a
    // closed client's segments by itself. Segments given back afterwards are simply freed.
    void forgetDisplay(bool serverReachable);

private:
    Display *m_display;
    std::unique_ptr<X11ShmSegment> m_kept;
};
