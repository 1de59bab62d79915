#pragma once
// CPU time for the benchmarks that print what the machine spends beside the wall time.

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "search/result_page.h"

namespace tolvani::bench {

// CPU time of this process so far (every thread), in milliseconds.
inline double process_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The CPU time of reading every page as the search reads it, the pages already in the
// cache: the best of a few rounds. rows: the rows one round read.
inline double reading_cpu_ms(const std::vector<std::string_view>& pages, std::size_t& rows) {
    ResultPageReader reader;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        rows = 0;
        const double start = process_cpu_ms();
        for (const std::string_view page : pages) rows += reader.read(page).size();
        best = std::min(best, process_cpu_ms() - start);
    }
    return best;
}

}  // namespace tolvani::bench
