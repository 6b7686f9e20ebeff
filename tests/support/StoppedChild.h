#pragma once

#include <functional>

// Runs `work` in a child process of the test and waits for it. `work` raises SIGKILL at the point where
// the test stops it, as a kill or a power cut would; true when the child died so. A child that gets
// through `work` ends there without running the rest of the test.
bool StoppedInChild(const std::function<void()> &work);
