// "全部验证" in the window over 60 links on three hosts (127.0.0.1, .2 and .3), each page
// answered after 0.5 s: the window's check (up to 8 links at once, at most 2 on a host)
// against the same check one link at a time, in the same run. Six links can be fetched at
// once (two on each of three hosts), so no check can take less than 60 / 6 × 0.5 s = 5 s;
// the figure is the parallel check's time against that floor (goal: at most 1.5 ×).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app.h"
#include "linkcheck/link_check.h"
#include "tests/support/counting_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLinks = 60;
constexpr auto kDelay = std::chrono::milliseconds(500);

struct Run {
    double seconds = 0;
    int marked = 0;
};

Run check_all(const std::vector<std::string>& links, int jobs) {
    tolvani::App app;
    for (const std::string& link : links) {
        const int row = app.ui().insert_row(tolvani::ControlId::FullResultList);
        app.ui().set_cell_text(tolvani::ControlId::FullResultList, row, tolvani::ResultColumn::Link, link);
    }
    const auto start = Clock::now();
    tolvani::check_all_links_now(app, jobs);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const tolvani::ResultRow& row : app.ui().rows(tolvani::ControlId::FullResultList))
        run.marked += row.link_state == "1" ? 1 : 0;
    return run;
}

}  // namespace

int main() {
    std::vector<tolvani::test::CountingServer*> hosts;
    tolvani::test::CountingServer first("127.0.0.1", kDelay), second("127.0.0.2", kDelay),
        third("127.0.0.3", kDelay);
    hosts = {&first, &second, &third};
    std::vector<std::string> links;
    for (int i = 0; i < kLinks; ++i) links.push_back(hosts[i % 3]->url("/s/" + std::to_string(i)));

    const double floor = kLinks / 6.0 * std::chrono::duration<double>(kDelay).count();
    const Run parallel = check_all(links, tolvani::kWindowCheckJobs);
    const Run sequential = check_all(links, 1);
    std::printf("check_all_bench: %d links on 3 hosts, each page after %lld ms\n", kLinks,
                static_cast<long long>(kDelay.count()));
    std::printf("  %d at once (at most 2 on a host): %6.2f s, %d rows marked\n", tolvani::kWindowCheckJobs,
                parallel.seconds, parallel.marked);
    std::printf("  one at a time:                   %6.2f s, %d rows marked\n", sequential.seconds,
                sequential.marked);
    std::printf("  most requests at once on a host: %d, %d, %d\n", first.most_at_once(),
                second.most_at_once(), third.most_at_once());
    std::printf("  pages served: %d (each link once, the probe's page included, in each check)\n",
                first.served() + second.served() + third.served());
    std::printf(
        "  floor %.2f s (%d / 6 x %.1f s): parallel %.2f x the floor (goal at most 1.5 x), "
        "one at a time %.2f x; parallel / one at a time %.3f\n",
        floor, kLinks, std::chrono::duration<double>(kDelay).count(), parallel.seconds / floor,
        sequential.seconds / floor, parallel.seconds / sequential.seconds);
    return parallel.marked == kLinks && sequential.marked == kLinks ? 0 : 1;
}
