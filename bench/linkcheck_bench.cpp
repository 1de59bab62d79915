// "全部验证" over 1,000 rows against a local server, against the same 1,001 page fetches
// (the probe and every row) in a plain loop. The difference is what the check itself costs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "linkcheck/link_check.h"
#include "tests/linkcheck/page_server.h"
#include "web/fetch_page.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;
constexpr int kRounds = 5;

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

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    tolvani::test::PageServer server;
    std::vector<std::string> links;
    for (int i = 0; i < kRows; ++i) links.push_back(server.add("/s/" + std::to_string(i), share_page(i)));
    // The probe reads the first row's page, then every row is fetched.
    std::vector<std::string> fetches{links.front()};
    fetches.insert(fetches.end(), links.begin(), links.end());

    std::vector<double> loop_times;
    std::vector<double> check_times;
    std::size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        for (const std::string& url : fetches) sink += tolvani::fetch_page(url).size();
        loop_times.push_back(seconds_since(start));

        tolvani::App app;
        for (const std::string& link : links) {
            const int row = app.ui.insert_row(tolvani::ControlId::超级列表框1);
            app.ui.set_cell_text(tolvani::ControlId::超级列表框1, row, 2, link);
        }
        start = Clock::now();
        tolvani::check_all_links_now(app);
        check_times.push_back(seconds_since(start));
        sink += static_cast<std::size_t>(app.ui.cell_text(tolvani::ControlId::超级列表框1, 0, 3) == "2");
    }
    if (sink == 0) std::puts("(no page was fetched)");

    const double loop = median(loop_times);
    const double check = median(check_times);
    std::printf("linkcheck_bench: %d rows, median of %d rounds\n", kRows, kRounds);
    std::printf("  %d fetch_page calls in a loop: %8.1f ms\n", kRows + 1, loop * 1000);
    std::printf("  check_all_links over %d rows:  %8.1f ms\n", kRows, check * 1000);
    std::printf("  check / fetches: %.3f (%+.1f %% beyond the fetches)\n", check / loop,
                (check / loop - 1) * 100);
    return 0;
}
