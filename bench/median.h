#pragma once
// The median the benchmarks report: a figure over rounds, so that one busy moment of the
// machine does not decide it.

#include <algorithm>
#include <vector>

namespace tolvani::bench {

// The middle value (the upper one of an even count); values must not be empty.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace tolvani::bench
