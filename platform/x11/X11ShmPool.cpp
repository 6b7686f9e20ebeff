#include "platform/x11/X11ShmPool.h"

#include "platform/x11/X11ShmSegment.h"

X11ShmPool::X11ShmPool(Display *display)
    : m_display(display)
{
}

X11ShmPool::~X11ShmPool()
{
    if (m_kept && !m_display)
        m_kept->forgetServer();
}

std::unique_ptr<X11ShmSegment> X11ShmPool::take(std::size_t size)
{
    if (!m_display)
        return nullptr;
    if (m_kept && m_kept->size() == size)
        return std::move(m_kept);
    auto segment = std::make_unique<X11ShmSegment>(m_display, size);
    if (!segment->isValid())
        return nullptr;
    return segment;
}

void X11ShmPool::giveBack(std::unique_ptr<X11ShmSegment> segment)
{
    if (!segment)
        return;
    if (!m_display) {
        segment->forgetServer();
        return;
    }
    // The latest size wins: it is the monitor that is being captured now.
    m_kept = std::move(segment);
}

void X11ShmPool::forgetDisplay(bool serverReachable)
{
    if (m_kept && !serverReachable)
        m_kept->forgetServer();
    m_kept.reset();
    m_display = nullptr;
}
