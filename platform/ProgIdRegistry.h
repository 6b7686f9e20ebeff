#pragma once

#include <QString>

#include <functional>

// Stands in for the system's registry of automation servers: each layer of ours that plays the part of such
// a server registers its name here with a probe that says whether it can run on this machine.
namespace ProgIdRegistry {

void registerProgId(const QString &progId, std::function<bool()> probe);
void unregisterProgId(const QString &progId);
// True only when the name is registered and its probe says yes; never raises.
bool isInstalled(const QString &progId);

} // namespace ProgIdRegistry
