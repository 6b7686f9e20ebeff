/*
 * Keeps a process-wide table from lower-cased names to probe functions. Registering a name again
 * replaces its earlier probe. isInstalled runs the probe on every call and turns an empty probe or
 * any exception into false.
 */
#include "platform/ProgIdRegistry.h"

#include <QHash>

namespace {

QHash<QString, std::function<bool()>> &probes()
{
    static QHash<QString, std::function<bool()>> table;
    return table;
}

} // namespace

namespace ProgIdRegistry {

void registerProgId(const QString &progId, std::function<bool()> probe)
{
    probes().insert(progId.toLower(), std::move(probe));
}

void unregisterProgId(const QString &progId)
{
    probes().remove(progId.toLower());
}

bool isInstalled(const QString &progId)
{
    const auto it = probes().constFind(progId.toLower());
    if (it == probes().constEnd() || !*it)
        return false;
    try {
        return (*it)();
    } catch (...) {
        return false;
    }
}

} // namespace ProgIdRegistry
