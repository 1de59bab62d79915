// A list of 20,000 found links: telling repeats apart as they arrive, and sorting the
// view by a column, each beside a baseline that does the same work on plain vectors in the
// same run.
//   result_rows_bench [ROWS]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <unordered_set>
#include <vector>

#include "base/codepage.h"
#include "bench/median.h"
#include "results/finds.h"
#include "results/link_key.h"
#include "search/search_worker.h"
#include "window/control_services.h"
#include "window/qt/result_list_model.h"
#include "window/qt/result_sort_model.h"

namespace {

using namespace tolvani;
using tolvani::bench::median;
using Clock = std::chrono::steady_clock;

// Seven timings a figure; median() sorts them and takes the one at index 3, so three slow and
// three fast runs are set aside.
constexpr int kRuns = 7;

double ms_of(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// prepare() runs untimed before every timing so that each run starts from the same state; only
// work() is measured, and the result is the median of the kRuns timings.
double median_ms(const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        prepare();
        runs.push_back(ms_of(work));
    }
    return median(runs);
}

// Links as a search meets them: a fifth of them links found before.
std::vector<std::string> found_links(int count) {
    // Every fifth link (i % 5 == 4) takes the share (i * 7) % i, which is 0 because i * 7 is a
    // multiple of i, so it repeats the share number of link 0; the scheme follows i's parity and
    // the trailing slash is dropped when i is a multiple of 3.
    std::vector<std::string> links;
    links.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int share = i % 5 == 4 ? (i * 7) % std::max(1, i) : i;
        links.push_back((i % 2 ? "https://" : "http://") + std::string("pan.baidu.com/s/1") +
                        std::to_string(share * 7919) + "x" + (i % 3 ? "/" : ""));
    }
    return links;
}

// Rows vary in every column that is sorted below: for i = 1 the title is words[1] + words[0] + "
// 资源 第" + 31, sources cycle through four values, times run 1 to 9, and odd rows carry a code.
std::vector<ResultRow> list_rows(int count) {
    const Text words[] = {
        utf8_to_gbk("电影"), utf8_to_gbk("音乐"), utf8_to_gbk("教程"), utf8_to_gbk("合集"), "HD", "2024"};
    const Text sources[] = {utf8_to_gbk("百度网盘"), utf8_to_gbk("华为网盘"), utf8_to_gbk("城通网盘"),
                            "my.example"};
    std::vector<ResultRow> rows;
    for (int i = 0; i < count; ++i) {
        ResultRow row;
        row.number = to_text(i + 1);
        row.title =
            words[(i * 7) % 6] + " " + words[(i / 6) % 6] + utf8_to_gbk(" 资源 第") + to_text(i * 31 % count);
        row.link = "https://pan.baidu.com/s/1" + to_text(i * 7919);
        row.sources = sources[i % 4];
        row.times = to_text(i % 9 + 1);
        row.code = i % 2 ? "ab12" : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The floor of 1000 keeps rows / 20, the size of the small run, at 50 links or more; with no
    // argument 20,000 rows are used, so the small run has 1,000.
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 20'000;

    // Adding a find: the search's number for its link, new or listed before.
    const std::vector<std::string> links = found_links(rows);
    // A fresh ResultCounter before each timing, so that every run numbers the links from an empty
    // counter rather than finding them all already known.
    std::unique_ptr<ResultCounter> counter;
    const double numbering = median_ms([&] { counter = std::make_unique<ResultCounter>(); },
                                       [&] {
                                           for (const std::string& link : links) {
                                               bool is_new = false;
                                               counter->number_for(link_key(link), is_new);
                                           }
                                       });
    // The baseline stores the raw link strings, without link_key, and is cleared untimed before
    // each run.
    std::unordered_set<std::string> plain;
    const double plain_set = median_ms([&] { plain.clear(); },
                                       [&] {
                                           for (const std::string& link : links) plain.insert(link);
                                       });
    // The same numbering over only the first rows / 20 links; dividing each total by its link
    // count compares the cost of one find in a large counter with one in a small counter.
    const double small =
        median_ms([&] { counter = std::make_unique<ResultCounter>(); },
                  [&] {
                      for (int i = 0; i < rows / 20; ++i) {
                          bool is_new = false;
                          counter->number_for(link_key(links[static_cast<std::size_t>(i)]), is_new);
                      }
                  });
    std::printf("finds: %d links, %.2f ms, %.0f ns a find; %.2f x a plain hash set of the links\n", rows,
                numbering, numbering * 1e6 / rows, numbering / plain_set);
    std::printf("       a find among %d links costs %.2f x one among %d\n", rows,
                (numbering / rows) / (small / (rows / 20)), rows / 20);

    // Sorting the view of a list of rows by each kind of column.
    ControlServices ui;
    // The rows are appended through ControlServices and handed to the model as one batch; only the
    // first list event and the first row update of the taken changes are applied.
    ResultListModel model;
    const std::vector<ResultRow> listed = list_rows(rows);
    for (int i = 0; i < rows; ++i) {
        ui.append_row(ControlId::FullResultList, listed[static_cast<std::size_t>(i)]);
    }
    ControlChanges changes = ui.take_changes();
    model.apply(changes.list_events[0], changes.row_updates[0]);
    ResultSortModel sorted(&model);
    std::vector<SharedRow> shared;
    // Plain copies of the rows as SharedRow for the baseline, which compares their cells directly.
    for (const ResultRow& row : listed) shared.emplace_back(row);
    for (ResultColumn column :
         {ResultColumn::Title, ResultColumn::Number, ResultColumn::Times, ResultColumn::Source}) {
        const int c = static_cast<int>(column);
        // sort(-1) runs untimed before each timing, so that the timed sort never starts from an
        // order already sorted by that column.
        const double view = median_ms([&] { sorted.sort(-1); }, [&] { sorted.sort(c, Qt::AscendingOrder); });
        // The baseline's index order is reset to 0..n-1 before each timing, and stable_sort orders
        // it by the same column's cells.
        std::vector<int> order(shared.size());
        const double baseline = median_ms([&] { std::iota(order.begin(), order.end(), 0); },
                                          [&] {
                                              std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                                                  return shared[a].cell(column) < shared[b].cell(column);
                                              });
                                          });
        // The label is chosen by the column's integer value: 0 number, 1 title, 5 source, any
        // other times.
        std::printf(
            "sort by %-6s: %7.2f ms for %d rows; %.1f x a plain stable sort of the same cells (%.2f ms)\n",
            c == 0   ? "number"
            : c == 1 ? "title"
            : c == 5 ? "source"
                     : "times",
            view, rows, view / baseline, baseline);
    }
    return 0;
}
