/*
 * Picks the monitor a capture form covers, either by index or as the one nearest the pointer.
 */
#include "capture/screens/MonitorChoice.h"

#include <algorithm>
#include <limits>

namespace {

qint64 squaredDistance(const QRect &rect, const QPoint &p)
{
    // Distance on each axis to the rectangle's nearest edge, zero within its span. QRect's right()
    // and bottom() are the last pixels, so a pointer on them counts as inside. qint64 keeps the
    // squares of large gaps from overflowing.
    const qint64 dx = p.x() < rect.left() ? rect.left() - p.x() : (p.x() > rect.right() ? p.x() - rect.right() : 0);
    const qint64 dy = p.y() < rect.top() ? rect.top() - p.y() : (p.y() > rect.bottom() ? p.y() - rect.bottom() : 0);
    return dx * dx + dy * dy;
}

} // namespace

int ChooseMonitor(const QList<QRect> &monitors, int monitorNum, const QPoint &pointer)
{
    if (monitorNum >= 0 && monitorNum < monitors.size())
        return monitorNum;
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < monitors.size(); ++i) {
        const qint64 distance = squaredDistance(monitors[i], pointer);
        // The strict comparison keeps the first monitor on ties, and a monitor holding the pointer
        // scores 0. With an empty list the loop never runs and -1 is returned.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
