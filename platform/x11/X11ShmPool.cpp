#include "platform/x11/X11ShmPool.h"

#include "platform/x11/X11ShmSegment.h"

#include <algorithm>

X11ShmPool::X11ShmPool(Display *display)
    : m_display(display)
{
}

X11ShmPool::~X11ShmPool()
{
    if (!m_display) {
        for (auto &segment : m_kept)
            segment->forgetServer();
    }
}

std::unique_ptr<X11ShmSegment> X11ShmPool::take(std::size_t size)
{
    if (!m_display)
        return nullptr;
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [size](const auto &s) { return s->size() == size; });
    if (kept != m_kept.end()) {
        std::unique_ptr<X11ShmSegment> segment = std::move(*kept);
        m_kept.erase(kept);
        return segment;
    }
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
    // One segment a size; the one given back now is the latest.
    const std::size_t size = segment->size();
    std::erase_if(m_kept, [size](const auto &s) { return s->size() == size; });
    m_kept.insert(m_kept.begin(), std::move(segment));
    if (m_kept.size() > MaxKept)
        m_kept.resize(MaxKept);
}

bool X11ShmPool::holds(std::size_t size) const
{
    return std::any_of(m_kept.begin(), m_kept.end(), [size](const auto &s) { return s->size() == size; });
}

void X11ShmPool::forgetDisplay(bool serverReachable)
{
    if (!serverReachable) {
        for (auto &segment : m_kept)
            segment->forgetServer();
    }
    m_kept.clear();
    m_display = nullptr;
}
