#pragma once

#include <cstddef>

typedef struct _XDisplay Display;

// A System V shared memory segment that the X server writes into (MIT-SHM). The segment is marked for
// removal as soon as both sides are attached, so nothing is left behind whatever happens to the process.
class X11ShmSegment
{
public:
    // Creates a segment of `size` bytes and attaches it to the server. isValid() tells whether all of
    // that worked (it fails on a remote display or without the extension).
    X11ShmSegment(Display *display, std::size_t size);
    ~X11ShmSegment();
    X11ShmSegment(const X11ShmSegment &) = delete;
    X11ShmSegment &operator=(const X11ShmSegment &) = delete;

    bool isValid() const { return m_attachedToServer; }
    unsigned long segmentId() const { return m_shmseg; }
    int shmId() const { return m_shmid; }
    char *address() const { return m_address; }
    std::size_t size() const { return m_size; }

    // The connection is gone: the server has let go of the segment already, so freeing it must not
    // talk to the server.
    void forgetServer() { m_attachedToServer = false; }

private:
    void detachFromServer();

    Display *m_display;
    std::size_t m_size;
    int m_shmid = -1;
    char *m_address = nullptr;
    unsigned long m_shmseg = 0;
    bool m_attachedToServer = false;
};
