// "全部验证" over 1,000 rows against a local server, against the same 1,001 page fetches
// (the probe and every row) in a plain loop. The difference is what the check itself costs.
//
// The machine is shared, so the two are run in alternating pairs and compared pair by
// pair, in five runs whose worst counts; the CPU time of the calling thread (the page exchange runs on
// threads of its own) shows the check's own work without the noise of the network.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory_policy.h"
#include "linkcheck/link_check.h"
#include "state/app_state.h"
#include "tests/linkcheck/page_server.h"
#include "web/fetch_page.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;
constexpr int kPairs = 9;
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

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <typename F>
Timing measure(F&& work) {
    const auto wall_start = Clock::now();
    const double cpu_start = thread_cpu_seconds();
    work();
    return {std::chrono::duration<double>(Clock::now() - wall_start).count(),
            thread_cpu_seconds() - cpu_start};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    tolvani::keep_freed_memory_for_reuse();
    // Each answer closes its connection: with idle connections kept, every fetch here waits
    // about 28 ms on the transport, which would hide the check's own cost.
    tolvani::test::PageServer server;
    std::vector<std::string> links;
    for (int i = 0; i < kRows; ++i) links.push_back(server.add("/s/" + std::to_string(i), share_page(i)));
    // The probe reads the first row's page, then every row is fetched.
    std::vector<std::string> fetches{links.front()};
    fetches.insert(fetches.end(), links.begin(), links.end());

    std::size_t sink = 0;
    const auto run_loop = [&] {
        return measure([&] {
            for (const std::string& url : fetches) sink += tolvani::fetch_page(url).size();
        });
    };
    const auto run_check = [&] {
        tolvani::App app;
        for (const std::string& link : links) {
            const int row = app.ui.insert_row(tolvani::ControlId::FullResultList);
            app.ui.set_cell_text(tolvani::ControlId::FullResultList, row, tolvani::ResultColumn::Link, link);
        }
        const Timing timing = measure([&] { tolvani::check_all_links_now(app); });
        sink += static_cast<std::size_t>(
            app.ui.cell_text(tolvani::ControlId::FullResultList, 0, tolvani::ResultColumn::LinkState) == "2");
        return timing;
    };

    run_loop();  // warm-up: connections, converters, the server's threads
    double worst = 0;
    std::printf("linkcheck_bench: %d rows, %d runs, each the median of %d alternating pairs\n", kRows, kRuns,
                kPairs);
    for (int run = 1; run <= kRuns; ++run) {
        std::vector<double> loop_wall, check_wall, wall_ratios, loop_cpu, check_cpu;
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
            wall_ratios.push_back(check.wall / loop.wall);
            loop_cpu.push_back(loop.cpu);
            check_cpu.push_back(check.cpu);
        }
        const double ratio = median(wall_ratios);
        const double extra_cpu = median(check_cpu) - median(loop_cpu);
        worst = std::max(worst, ratio);
        std::printf("run %d:\n", run);
        std::printf("  %d fetch_page calls in a loop:  %8.1f ms wall, %6.1f ms CPU on the calling thread\n",
                    kRows + 1, median(loop_wall) * 1000, median(loop_cpu) * 1000);
        std::printf("  check_all_links over %d rows:   %8.1f ms wall, %6.1f ms CPU on the calling thread\n",
                    kRows, median(check_wall) * 1000, median(check_cpu) * 1000);
        std::printf("  check / fetches, wall, pairwise: %.3f (%+.1f %% beyond the fetches)\n", ratio,
                    (ratio - 1) * 100);
        std::printf("  the check's own CPU work: %.1f ms = %.1f %% of the fetch loop's wall time\n",
                    extra_cpu * 1000, extra_cpu / median(loop_wall) * 100);
    }
    if (sink == 0) std::puts("(no page was fetched)");
    std::printf("worst of %d runs: check / fetches %.3f (%+.1f %%; goal at most +10 %% in every run)\n",
                kRuns, worst, (worst - 1) * 100);
    return 0;
}
