#include "editing/imageops/Parallel.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace ImageOps {

int defaultThreadCount()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void forEachRowBand(int rows, int threads, const std::function<void(int, int)> &work)
{
    if (rows <= 0)
        return;
    // Below some 64 rows a band is too little work to be worth a thread.
    constexpr int MinRowsPerBand = 64;
    const int wanted = threads < 1 ? defaultThreadCount() : threads;
    const int bands = std::clamp(rows / MinRowsPerBand, 1, wanted);
    if (bands == 1) {
        work(0, rows);
        return;
    }
    std::vector<std::jthread> helpers;
    helpers.reserve(bands - 1);
    const auto bandStart = [&](int band) { return int((long long)rows * band / bands); };
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back([&work, first = bandStart(band), last = bandStart(band + 1)] { work(first, last); });
    work(0, bandStart(1));
}

} // namespace ImageOps
