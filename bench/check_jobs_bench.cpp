// Checking links side by side: 20 links on two hosts whose server answers after 200 ms,
// checked by tolvani-cli's check one at a time (--jobs 1, the baseline) and four at a
// time (--jobs 4, at most two on a host). The ideal ratio is 0.25.

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "tests/support/counting_server.h"

namespace {

double check_seconds(const std::vector<std::string>& urls, int jobs) {
    std::vector<std::string> args = {"check", "--jobs", std::to_string(jobs)};
    args.insert(args.end(), urls.begin(), urls.end());
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    tolvani::cli::run_check(tolvani::cli::parse_options(args), out, err);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    tolvani::test::CountingServer first("127.0.0.1", std::chrono::milliseconds(200));
    tolvani::test::CountingServer second("127.0.0.2", std::chrono::milliseconds(200));
    std::vector<std::string> urls;
    for (int i = 0; i < 20; ++i) urls.push_back((i % 2 == 0 ? first : second).url("/" + std::to_string(i)));

    const double sequential = check_seconds(urls, 1);
    const double parallel = check_seconds(urls, 4);
    std::printf(
        "20 links, 200 ms each, two hosts: --jobs 1 %.2f s, --jobs 4 %.2f s, ratio %.2f (ideal 0.25)\n",
        sequential, parallel, parallel / sequential);
    std::printf("most requests at once on one host: %d and %d\n", first.most_at_once(),
                second.most_at_once());
    return 0;
}
