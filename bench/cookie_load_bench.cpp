// Taking the cookie file in at start-up: a file of 1,000 cookies against one of 100,000,
// each in two shapes (every cookie on a domain of its own; a tenth of them on one domain,
// which the cookie engine keeps in one list). Linear and bounded, the large file costs its
// reading and no more: the cookies taken stay within the limits whatever the file holds.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/files.h"
#include "bench/median.h"
#include "tests/support/temp_dir.h"
#include "web/cookie_file.h"
#include "web/cookie_store.h"

namespace {

constexpr std::time_t kNow = 1'800'000'000;
constexpr int kRounds = 7;

std::string cookie_file(int cookies, bool one_domain_for_a_tenth) {
    std::string contents = "# Netscape HTTP Cookie File\n";
    for (int i = 0; i < cookies; ++i) {
        const std::string domain =
            one_domain_for_a_tenth && i % 10 == 0 ? ".same.example" : "h" + std::to_string(i) + ".example";
        contents += domain + "\tTRUE\t/\tFALSE\t1900000000\tc" + std::to_string(i) + "\tvalue\n";
    }
    return contents;
}

// Median seconds to load the file into an empty store.
double load_seconds(const std::filesystem::path& file, int& taken) {
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        tolvani::CookieStore::instance().clear();
        const auto start = std::chrono::steady_clock::now();
        taken = tolvani::load_cookie_file(file, kNow).taken;
        rounds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return tolvani::bench::median(rounds);
}

}  // namespace

int main() {
    tolvani::test::TempDir dir;
    for (const bool one_domain : {false, true}) {
        double seconds[2] = {};
        int taken[2] = {};
        const int counts[2] = {1000, 100000};
        for (int k = 0; k < 2; ++k) {
            const auto file = dir.path() / ("cookies-" + std::to_string(counts[k]) + ".txt");
            if (!tolvani::write_file(file, cookie_file(counts[k], one_domain))) return 1;
            seconds[k] = load_seconds(file, taken[k]);
            std::printf("%-28s %7d cookies in the file, %5d taken: %8.1f ms (median of %d)\n",
                        one_domain ? "a tenth on one domain" : "a domain each", counts[k], taken[k],
                        seconds[k] * 1000, kRounds);
        }
        std::printf(
            "  ratio 100,000 : 1,000 = %.1f (the file is 100 times larger; goal: the whole load < 1 s)\n",
            seconds[1] / seconds[0]);
    }
    tolvani::CookieStore::instance().clear();
    return 0;
}
