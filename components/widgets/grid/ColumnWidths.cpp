/*
 * Splits a width among columns by weight while keeping each at least its minimum. A column whose
 * share falls short is pinned at its minimum, and the rest re-share what remains until no more are
 * pinned. The shares are then truncated to whole pixels.
 */
#include "components/widgets/grid/ColumnWidths.h"

#include <algorithm>

std::vector<int> shareWidth(int available, const std::vector<int> &weights, const std::vector<int> &minimum)
{
    const size_t n = weights.size();
    std::vector<bool> atMinimum(n, false);
    std::vector<double> share(n, 0.0);
    for (bool changed = true; changed;) {
        changed = false;
        double left = available;
        double total = 0;
        for (size_t i = 0; i < n; ++i) {
            if (atMinimum[i])
                left -= minimum[i];
            else
                total += weights[i];
        }
        for (size_t i = 0; i < n; ++i) {
            share[i] = atMinimum[i] ? minimum[i] : total > 0 ? std::max(left, 0.0) * weights[i] / total : 0;
            if (!atMinimum[i] && share[i] < minimum[i]) {
                atMinimum[i] = true;
                changed = true;
            }
        }
    }
    std::vector<int> sizes(n);
    int used = 0;
    for (size_t i = 0; i < n; ++i) {
        // For example, 100 over weights {1,1} with minimums {70,0} pins the first at 70, and the
        // second gets max(100-70,0)=30. Other columns are at least 1, and the last absorbs the
        // truncation.
        sizes[i] = i + 1 == n ? std::max(available - used, minimum[i]) : std::max(int(share[i]), 1);
        used += sizes[i];
    }
    return sizes;
}
