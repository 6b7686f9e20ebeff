#pragma once

#include <QStringList>
#include <QtGlobal>

// For a test that needs what is fixed when the application starts (the display scale, the locale): the
// test runs again in a child process of the same executable with `environment` ("NAME=value" entries)
// added, and expects that run to pass. Returns true in the child, where the test goes on, and false in
// the parent, which then has nothing more to do:
//
//     if (!RunsInChild({QStringLiteral("LANG=zh_CN.UTF-8")}))
//         return;
bool RunsInChild(const QStringList &environment);

// The same at a display scale of its own.
bool RunsAtDisplayScale(qreal scale);
