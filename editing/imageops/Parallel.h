#pragma once

#include <functional>

namespace ImageOps {

// The number of threads the image operations use when the caller leaves it to them: one per core.
int defaultThreadCount();

// Runs `work(first, last)` over the rows [0, rows) cut into `threads` bands of about equal height, each on
// a thread of its own (the calling thread takes the first). `threads` below 1 means defaultThreadCount();
// small pictures run on the calling thread alone, where threads would cost more than they save.
void forEachRowBand(int rows, int threads, const std::function<void(int first, int last)> &work);

} // namespace ImageOps
