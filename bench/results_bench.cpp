// Filtering and exporting 100,000 result rows through the control store, each beside a
// baseline that does the same work on plain vectors in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "bench/median.h"
#include "commands/export.h"
#include "commands/result_commands.h"
#include "core/app.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/temp_dir.h"

namespace {

using tolvani::bench::median;

using namespace tolvani;

// 100,000 rows for each list; seven timings give the medians compared below.
constexpr int kRows = 100'000;
constexpr int kRuns = 7;

// Rows hold a number, a GBK title built from two of the six words, a link and two empty fields;
// the first word cycles with i % 6 and the second with (i / 6) % 6.
std::vector<ResultRow> make_rows() {
    const Text words[] = {
        utf8_to_gbk("电影"), utf8_to_gbk("音乐"), utf8_to_gbk("教程"), utf8_to_gbk("合集"), "HD", "2024"};
    std::vector<ResultRow> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        Text title = words[i % 6] + " " + words[(i / 6) % 6] + utf8_to_gbk(" 资源分享 第") + to_text(i) +
                     utf8_to_gbk("部");
        rows.push_back(
            {to_text(i + 1), title, "https://pan.baidu.com/s/1" + to_text(i * 7919) + "abcdef", "", ""});
    }
    return rows;
}

// Each row is inserted and then filled column by column, as the store receives rows; take_changes
// at the end drains what the inserts queued, so the timed work does not start with those changes
// pending.
void fill(App& app, ControlId list, const std::vector<ResultRow>& rows) {
    for (const ResultRow& row : rows) {
        const int r = app.ui().insert_row(list);
        for (int c = 0; c < kResultColumnCount; ++c) {
            const auto column = static_cast<ResultColumn>(c);
            app.ui().set_cell_text(list, r, column, row.cell(column));
        }
    }
    app.ui().take_changes();
}

// One timing in milliseconds; before() runs untimed ahead of it.
double time_ms(const std::function<void()>& before, const std::function<void()>& work) {
    before();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Medians {
    double store = 0;
    double plain = 0;
};

// Medians of kRuns timings of the store's work and of the plain work, run in turn so that a
// busy moment of the machine falls on both; before_store() runs untimed ahead of each.
Medians paired_median_ms(const std::function<void()>& before_store, const std::function<void()>& store,
                         const std::function<void()>& plain) {
    // The store's run and the plain run alternate inside one loop, so each round times both under
    // the same load.
    std::vector<double> store_times, plain_times;
    for (int i = 0; i < kRuns; ++i) {
        store_times.push_back(time_ms(before_store, store));
        plain_times.push_back(time_ms([] {}, plain));
    }
    return {median(std::move(store_times)), median(std::move(plain_times))};
}

// The filter's scan and copy on plain vectors.
std::size_t baseline_filter(const std::vector<ResultRow>& source, std::vector<ResultRow>& out,
                            std::string_view filter, Text& label) {
    // Keeps the rows whose title contains the filter (find_text returns a negative value when it
    // is absent), renumbers them from 1, builds the count label and returns the number kept, which
    // main compares with the store's row count.
    out.clear();
    int m = 0;
    for (const ResultRow& row : source) {
        if (find_text(row.title, filter) < 0) continue;
        out.push_back({to_text(++m), row.title, row.link, "", ""});
    }
    label = utf8_to_gbk("结果：") + to_text(static_cast<int>(out.size()));
    return out.size();
}

// The export's bytes built from plain vectors and written with stdio.
bool baseline_export(const std::vector<ResultRow>& a, const std::vector<ResultRow>& b,
                     const std::filesystem::path& path) {
    // Each row is written as title, six spaces, link and two CRLFs, with the 筛选后： line between the
    // two lists; the file is opened in binary mode so those bytes reach it unchanged.
    std::string text;
    const auto append = [&text](const std::vector<ResultRow>& rows) {
        for (const ResultRow& row : rows)
            text.append(row.title).append("      ").append(row.link).append("\r\n\r\n");
    };
    append(a);
    text.append(utf8_to_gbk("筛选后：")).append("\r\n\r\n");
    append(b);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Succeeds only if every byte was written and fclose also succeeds.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main() {
    tolvani::test::TempDir dir;
    // The run directory points into the temporary directory before the App is constructed.
    setenv("TOLVANI_RUN_DIR", dir.path().c_str(), 1);
    tolvani::test::RecordingDesktop desktop;
    App app(&desktop);
    const std::vector<ResultRow> rows = make_rows();
    fill(app, ControlId::FullResultList, rows);

    std::printf("results_bench: %d rows, median of %d runs, the store's and the plain one's in turn\n\n",
                kRows, kRuns);
    std::printf("%-36s %12s %12s %8s\n", "", "store (ms)", "plain (ms)", "ratio");
    // Export first, on the freshly filled lists: the filter runs below leave the heap
    // fragmented, which slows every small allocation afterwards.
    fill(app, ControlId::FilteredResultList, rows);
    app.ui().set_text_from_view(ControlId::KeywordBox, "bench");
    const std::filesystem::path plain_path = dir.path() / "plain.txt";
    const auto [store, plain] = paired_median_ms([] {}, [&] { export_results(app.ui()); },
                                                 [&] { baseline_export(rows, rows, plain_path); });
    const auto store_size = std::filesystem::file_size(export_path(app.ui()));
    // Equal file sizes check that both exports wrote the same amount of text; otherwise the
    // timings would not compare like with like, and the program stops with exit code 1.
    if (store_size != std::filesystem::file_size(plain_path)) {
        std::fprintf(stderr, "export sizes differ\n");
        return 1;
    }
    std::printf("%-36s %12.2f %12.2f %7.2fx   (%ju bytes, goal <= 1.5x)\n", "export, 100,000 + 100,000 rows",
                store, plain, store / plain, static_cast<std::uintmax_t>(store_size));
    struct FilterCase {
        const char* name;
        Text filter;
    };
    // 电影 is words[0]: a row matches when i % 6 == 0 or (i / 6) % 6 == 0, which is 1/6 + 1/6 − 1/36
    // = 11/36 of the rows, about a third.
    const FilterCase filters[] = {{"filter, every row matches", ""},
                                  {"filter, 1/3 of rows match", utf8_to_gbk("电影")},
                                  {"filter, no row matches", utf8_to_gbk("不存在")}};
    for (const FilterCase& fc : filters) {
        app.ui().set_text_from_view(ControlId::FilterBox, fc.filter);
        std::size_t store_rows = 0, plain_rows = 0;
        std::vector<ResultRow> out;
        Text label;
        // Pending changes are taken untimed before each store run, so a run does not pay for the
        // changes the previous filter queued.
        const auto [store, plain] = paired_median_ms(
            [&] { app.ui().take_changes(); },
            [&] {
                filter_results(app.ui());
                store_rows = static_cast<std::size_t>(app.ui().row_count(ControlId::FilteredResultList));
            },
            [&] { plain_rows = baseline_filter(rows, out, fc.filter, label); });
        // Both filters must keep the same number of rows, or the timings would compare different
        // amounts of work.
        if (store_rows != plain_rows) {
            std::fprintf(stderr, "row counts differ: %zu vs %zu\n", store_rows, plain_rows);
            return 1;
        }
        std::printf("%-36s %12.2f %12.2f %7.2fx   (%zu rows, goal <= 3x)\n", fc.name, store, plain,
                    store / plain, store_rows);
    }

    // The filtered list is emptied, so this export writes 100,000 + 0 rows, matched by
    // baseline_export(rows, {}).
    app.ui().delete_all_rows(ControlId::FilteredResultList);
    app.ui().take_changes();
    const auto [after, plain_after] = paired_median_ms([] {}, [&] { export_results(app.ui()); },
                                                       [&] { baseline_export(rows, {}, plain_path); });
    std::printf("%-36s %12.2f %12.2f %7.2fx   (after the filter runs)\n", "export, 100,000 + 0 rows", after,
                plain_after, after / plain_after);
    return 0;
}
