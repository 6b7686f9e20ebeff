#include "platform/x11/X11ShmSegment.h"

#include "platform/x11/X11ErrorTrap.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

X11ShmSegment::X11ShmSegment(Display *display, std::size_t size)
    : m_display(display)
    , m_size(size)
{
    m_shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (m_shmid < 0)
        return;
    void *address = shmat(m_shmid, nullptr, 0);
    if (address == reinterpret_cast<void *>(-1)) {
        shmctl(m_shmid, IPC_RMID, nullptr);
        m_shmid = -1;
        return;
    }
    m_address = static_cast<char *>(address);

    XShmSegmentInfo info{};
    info.shmid = m_shmid;
    info.shmaddr = m_address;
    info.readOnly = False;
    {
        X11ErrorTrap trap(m_display);
        if (XShmAttach(m_display, &info) && !trap.failed()) {
            m_shmseg = info.shmseg;
            m_attachedToServer = true;
        }
    }
    // Both sides hold it now (or the server never will): the segment goes with the last detach.
    shmctl(m_shmid, IPC_RMID, nullptr);
}

X11ShmSegment::~X11ShmSegment()
{
    detachFromServer();
    if (m_address)
        shmdt(m_address);
}

void X11ShmSegment::detachFromServer()
{
    if (!m_attachedToServer)
        return;
    XShmSegmentInfo info{};
    info.shmseg = m_shmseg;
    info.shmid = m_shmid;
    info.shmaddr = m_address;
    XShmDetach(m_display, &info);
    // The server must be done with the memory before anyone else writes into it.
    XSync(m_display, False);
    m_attachedToServer = false;
}

