// Memory of a command-line search as the results grow: tolvani-cli searches the local
// stand-in engine and prints 1,000, 10,000 and 100,000 results (1,000 to a page); its peak
// resident memory is read from the finished process. The printer keeps no row, so the
// ratio of the two peaks stays near 1 however many rows go by.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/standin/standin_engine.h"

namespace {

constexpr int kResultsPerPage = 1000;

struct Run {
    long peak_kb = 0;
    double seconds = 0;
    bool ok = false;
};

// Runs tolvani-cli to search `pages` pages of service 1 with stdout thrown away.
Run run_cli(int port, int pages) {
    const std::string pages_text = std::to_string(pages);
    const std::string host = "TOLVANI_SEARCH_HOST=127.0.0.1:" + std::to_string(port);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        putenv(const_cast<char*>(host.c_str()));
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(TOLVANI_CLI_PATH, "tolvani-cli", "search", "abc", "--service", "1", "--pages",
              pages_text.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.peak_kb = usage.ru_maxrss;
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

}  // namespace

int main() {
    tolvani::standin::Config config;
    config.results_per_page = kResultsPerPage;
    config.pages_per_host = 100;
    tolvani::standin::Engine engine(config);
    const int port = engine.start();
    if (port <= 0) {
        std::fprintf(stderr, "the stand-in engine did not start\n");
        return 1;
    }
    const Run small = run_cli(port, 1);
    const Run middle = run_cli(port, 10);
    const Run large = run_cli(port, 100);
    if (!small.ok || !middle.ok || !large.ok) {
        std::fprintf(stderr, "tolvani-cli failed\n");
        return 1;
    }
    std::printf("tolvani-cli search, %d results: peak %ld KB, %.2f s\n", kResultsPerPage, small.peak_kb,
                small.seconds);
    std::printf("tolvani-cli search, %d results: peak %ld KB, %.2f s\n", 10 * kResultsPerPage, middle.peak_kb,
                middle.seconds);
    std::printf("tolvani-cli search, %d results: peak %ld KB, %.2f s\n", 100 * kResultsPerPage, large.peak_kb,
                large.seconds);
    std::printf("peak memory ratio (100,000 / 1,000 results): %.2f\n",
                static_cast<double>(large.peak_kb) / static_cast<double>(small.peak_kb));
    return 0;
}
