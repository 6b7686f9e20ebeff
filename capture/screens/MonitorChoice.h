#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// The monitor a capture form covers: `monitorNum` when it names one of `monitors`, otherwise the monitor
// that holds `pointer`, or else the one nearest to it. -1 only when there is no monitor at all.
int ChooseMonitor(const QList<QRect> &monitors, int monitorNum, const QPoint &pointer);
