// "全部验证" over 1,000 rows against a local server, one link at a time: how much longer the
// check takes than its own 1,000 page fetches (every row; the probe's page is the first
// row's), the time its thread spent in fetch_page during the same run. Five runs of eleven checks each, the
// median check of a run standing for it; the worst run counts.
//
// The same 1,001 fetches in a plain loop, alternated with the checks, are printed beside:
// on a shared virtual machine the fetches of two runs differ by more than the 10 % the goal
// allows, so only a check's own fetches are a steady baseline for it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory_policy.h"
#include "bench/median.h"
#include "core/app.h"
#include "linkcheck/link_check.h"
#include "tests/linkcheck/page_server.h"
#include "web/fetch_page.h"

namespace {

using tolvani::bench::median;

using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;
constexpr int kPairs = 11;
constexpr int kRuns = 5;  // the goal holds in every one of them

// A share page of a few kilobytes, like the ones the links lead to.
std::string share_page(int i) {
    std::string page =
        "<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<title>百度网盘 " +
        std::string(i % 3 == 0 ? "链接不存在" : "请输入提取码") + "</title></head><body>";
    for (int k = 0; k < 40; ++k)
        page += "<div class=\"share-item\">分享文件 %E6%96%87 item " + std::to_string(k) + "</div>\n";
    return page + "</body></html>";
}

// The wall time of work() and the time its thread spent in fetch_page meanwhile.
struct Timing {
    double wall = 0;
    double fetching = 0;
};

template <typename F>
Timing measure(F&& work) {
    const auto fetched_before = tolvani::fetch_time_of_this_thread();
    const auto start = Clock::now();
    work();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return {wall,
            std::chrono::duration<double>(tolvani::fetch_time_of_this_thread() - fetched_before).count()};
}

}  // namespace

int main() {
    tolvani::keep_freed_memory_for_reuse();
    // Each answer closes its connection: with idle connections kept, every fetch here waits
    // about 28 ms on the transport, which would hide the check's own cost.
    tolvani::test::PageServer server;
    std::vector<std::string> links;
    for (int i = 0; i < kRows; ++i) links.push_back(server.add("/s/" + std::to_string(i), share_page(i)));
    // The probe reads the first row's page, which is that row's too; every other row is fetched.
    const std::vector<std::string>& fetches = links;

    std::size_t sink = 0;
    const auto run_loop = [&] {
        return measure([&] {
            for (const std::string& url : fetches) sink += tolvani::fetch_page(url).size();
        });
    };
    const auto run_check = [&] {
        tolvani::App app;
        for (const std::string& link : links) {
            const int row = app.ui().insert_row(tolvani::ControlId::FullResultList);
            app.ui().set_cell_text(tolvani::ControlId::FullResultList, row, tolvani::ResultColumn::Link,
                                   link);
        }
        // One at a time, so that every fetch is on this thread and counted.
        const Timing timing = measure([&] { tolvani::check_all_links_now(app, 1); });
        sink += static_cast<std::size_t>(app.ui().cell_text(tolvani::ControlId::FullResultList, 0,
                                                            tolvani::ResultColumn::LinkState) == "2");
        return timing;
    };

    run_loop();  // warm-up: connections, converters, the server's threads
    double worst = 0;
    std::printf("linkcheck_bench: %d rows, %d runs of %d checks, each beside a loop of the same fetches\n",
                kRows, kRuns, kPairs);
    for (int run = 1; run <= kRuns; ++run) {
        std::vector<double> loop_wall, check_wall, own_fetches, beyond_own, beyond_loop;
        for (int pair = 0; pair < kPairs; ++pair) {
            // Alternating which runs first keeps a busy spell of the machine from favouring one side.
            Timing loop, check;
            if (pair % 2 == 0) {
                loop = run_loop();
                check = run_check();
            } else {
                check = run_check();
                loop = run_loop();
            }
            loop_wall.push_back(loop.wall);
            check_wall.push_back(check.wall);
            own_fetches.push_back(check.fetching);
            beyond_own.push_back(check.wall / check.fetching);
            beyond_loop.push_back(check.wall / loop.wall);
        }
        const double ratio = median(beyond_own);
        worst = std::max(worst, ratio);
        std::printf("run %d:\n", run);
        std::printf(
            "  check_all_links over %d rows:  %6.1f ms, of which in its %d fetches %6.1f ms (medians)\n",
            kRows, median(check_wall) * 1000, kRows, median(own_fetches) * 1000);
        std::printf("  check / its own fetches: %.3f (%+.1f %% beyond them)\n", ratio, (ratio - 1) * 100);
        std::printf("  beside: the same fetches in a loop %6.1f ms; check / loop, pairwise median %.3f\n",
                    median(loop_wall) * 1000, median(beyond_loop));
    }
    if (sink == 0) std::puts("(no page was fetched)");
    std::printf(
        "worst of %d runs: check / its own fetches %.3f (%+.1f %%; goal at most +10 %% in every run)\n",
        kRuns, worst, (worst - 1) * 100);
    return 0;
}
