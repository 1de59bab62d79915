#pragma once
// CPU time, and time spent waiting for a core, for the benchmarks that print what the
// machine spends beside the wall time.

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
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

// Milliseconds by what the threads of this process do: the threads page exchanges run on,
// the main thread (the window's, or a bare loop's) and the rest (a server in the process,
// the toolkit's own threads).
struct ByThreadKind {
    double exchanges = 0;
    double main = 0;
    double others = 0;

    ByThreadKind operator-(const ByThreadKind& before) const {
        return {exchanges - before.exchanges, main - before.main, others - before.others};
    }
};

// How long the threads have run, and how long they waited, ready to run, for a core (the
// kernel's run-queue delay), from /proc/self/task/*/schedstat. Only threads living now are
// read: a search's workers, which end with it, are not counted.
struct ThreadTimes {
    ByThreadKind ran;
    ByThreadKind waited;

    ThreadTimes operator-(const ThreadTimes& before) const {
        return {ran - before.ran, waited - before.waited};
    }
};

inline ThreadTimes thread_times_ms() {
    ThreadTimes times;
    const std::string main_id = std::to_string(getpid());
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        std::ifstream comm(task.path() / "comm");
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        std::string name;
        std::getline(comm, name);
        if (!(stat >> running >> waiting)) continue;
        const auto kind = [&](ByThreadKind& by) -> double& {
            if (task.path().filename() == main_id) return by.main;
            return name == "exchange" ? by.exchanges : by.others;
        };
        kind(times.ran) += static_cast<double>(running) / 1e6;
        kind(times.waited) += static_cast<double>(waiting) / 1e6;
    }
    return times;
}

}  // namespace tolvani::bench
