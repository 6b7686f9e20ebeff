#pragma once

#include <vector>

// `available` shared in the proportions of `weights`, except that none gets less than its minimum; those
// that would take their minimum and the others share what is left. The last one takes what rounding
// leaves over.
std::vector<int> shareWidth(int available, const std::vector<int> &weights, const std::vector<int> &minimum);
