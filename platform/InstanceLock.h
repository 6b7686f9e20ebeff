#pragma once

#include <QString>

// Keeps a second run of the program off a program folder while this one runs: an advisory lock on the
// folder itself, which a read-only folder takes too, and which the system drops with the process however
// it ends, so a crash leaves nothing stale. Programs this one starts do not inherit it.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &folder);
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Another process holds the folder. False also where no lock can be had at all (a file system without
    // locks): the program then runs as it would without one.
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
};
