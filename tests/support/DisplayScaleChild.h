#pragma once

#include <QtGlobal>

// For a test that must run at a display scale of its own: the scale is set before the application starts,
// so the test runs again in a child process of the same executable with QT_SCALE_FACTOR set, and expects
// that run to pass. Returns true in the child, where the test goes on, and false in the parent, which
// then has nothing more to do:
//
//     if (!RunsAtDisplayScale(2))
//         return;
bool RunsAtDisplayScale(qreal scale);
