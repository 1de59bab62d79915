// Writing result rows through the control services into the real window, against the
// bare cost of a blocking hop to the GUI thread, with the window's memory.
//
// A: a worker writes 100,000 rows as a search does (insert-row, three cells, refresh, the
//    count label: 600,000 operations) into the empty list while the window's event loop
//    mirrors them; timed until the list shows every row.
// B: the same 100,000 rows more, into the list that now holds 100,000. Taking and
//    mirroring the changes costs what changed, so B costs what A cost (goal: B / A near 1),
//    and the GUI thread's longest stall stays as short as in A.
// D: the window's catching up with 100 rows changed (their link state), in a list of
//    1,000 rows and in the list of 200,000 rows after A and B (goal: the same time).
// C: a worker makes 10,000 empty blocking calls to the GUI thread through the desktop
//    services, the hop every control operation would cost if each went to the GUI thread.
//    Goal: a row costs at most what one hop costs.
// Memory: the resident memory the 100,000 rows of A add to the empty window, against the
// bytes of their texts (goal: at most 3 x).
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/qt/main_window.h"
#include "base/codepage.h"
#include "core/app.h"
#include "window/qt/qt_desktop_services.h"
#include "window/qt/result_list_model.h"

namespace {

using namespace tolvani;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kHops = 10000;
constexpr int kChanged = 100;
constexpr int kBaseRows = 1000;
constexpr int kOffScreen = 100;

struct Run {
    double ms = 0;
    double longest_stall_ms = 0;  // the longest the GUI thread went without serving its timer
};

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Runs work on a worker thread while the GUI thread serves events, until finished() holds
// on the GUI thread.
Run run_with_event_loop(const std::function<void()>& work, const std::function<bool()>& finished) {
    std::atomic<bool> done{false};
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(2);
    Run run;
    Clock::time_point last_tick = Clock::now();
    QObject::connect(&check, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        run.longest_stall_ms = std::max(run.longest_stall_ms,
                                        std::chrono::duration<double, std::milli>(now - last_tick).count());
        last_tick = now;
        if (done.load() && finished()) loop.quit();
    });
    check.start();
    const auto start = Clock::now();
    last_tick = start;
    std::thread worker([&] {
        work();
        done = true;
    });
    loop.exec();
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    worker.join();
    return run;
}

// Median time of marking kChanged rows spread over the list and applying the changes to
// the window, on the GUI thread. The rows lie below the first screenful in both lists, so
// neither repaints more than the other.
double sync_changed_rows_ms(App& app, MainWindow& window) {
    const int rows = app.ui().row_count(ControlId::FullResultList);
    std::vector<double> times;
    for (int round = 0; round < 21; ++round) {
        const LinkState state = round % 2 ? LinkState::Exists : LinkState::Gone;
        const auto start = Clock::now();
        for (int i = 0; i < kChanged; ++i)
            app.ui().mark_link(ControlId::FullResultList, kOffScreen + i * ((rows - kOffScreen) / kChanged),
                               state, "");
        window.mirror().sync_now();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QtDesktopServices desktop;
    App app(&desktop);
    MainWindow window(app, desktop);
    window.show();
    QCoreApplication::processEvents();

    const Text title = utf8_to_gbk("【高清】某电影合集 第一季 全集 百度网盘下载 ");
    const Text count_prefix = utf8_to_gbk("资源数：");
    ResultListModel* list = window.mirror().model(ControlId::FullResultList);
    std::size_t text_bytes = 0;

    // Rows first..first+kRows-1, as a search writes them; titles and links of varied length.
    const auto write_rows = [&](int first) {
        for (int i = first; i < first + kRows; ++i) {
            const int row = app.ui().insert_row(ControlId::FullResultList);
            const std::string number = std::to_string(i + 1);
            const Text row_title = title + std::string(static_cast<std::size_t>(i % 40), 'x');
            const std::string link = "http://pan.baidu.com/share/link?uk=12345&shareid=" + std::to_string(i);
            app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Number, number);
            app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Title, row_title);
            app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Link, link);
            app.ui().refresh(ControlId::FullResultList);
            app.ui().set_text(ControlId::CountLabel, count_prefix + std::to_string(row + 1));
            if (i < kRows) text_bytes += number.size() + row_title.size() + link.size();
        }
    };

    for (int i = 0; i < kBaseRows; ++i)
        app.ui().append_row(ControlId::FullResultList,
                            {std::to_string(i + 1), title, "http://pan.baidu.com/s/1", "", ""});
    window.mirror().sync_now();
    const double sync_small_ms = sync_changed_rows_ms(app, window);
    app.ui().delete_all_rows(ControlId::FullResultList);
    window.mirror().sync_now();

    const long empty_kib = resident_kib();
    const Run into_empty =
        run_with_event_loop([&] { write_rows(0); }, [&] { return list->rowCount() == kRows; });
    const long full_kib = resident_kib();
    const Run into_full =
        run_with_event_loop([&] { write_rows(kRows); }, [&] { return list->rowCount() == 2 * kRows; });
    const double sync_large_ms = sync_changed_rows_ms(app, window);
    const Run hops = run_with_event_loop(
        [&] {
            for (int i = 0; i < kHops; ++i) desktop.run_on_gui([] {});
        },
        [] { return true; });

    const double row_us = into_full.ms * 1000.0 / kRows;
    const double hop_us = hops.ms * 1000.0 / kHops;
    const double memory_bytes = (full_kib - empty_kib) * 1024.0;
    std::printf(
        "A: %d rows x 6 operations into the empty list, shown:      %8.1f ms (longest GUI stall %.1f ms)\n",
        kRows, into_empty.ms, into_empty.longest_stall_ms);
    std::printf("B: %d rows x 6 operations into a list of %d, shown: %8.1f ms (longest GUI stall %.1f ms)\n",
                kRows, kRows, into_full.ms, into_full.longest_stall_ms);
    std::printf("ratio B / A = %.2f (goal: near 1, the cost follows the rows written, not the rows held)\n",
                into_full.ms / into_empty.ms);
    std::printf(
        "D: %d rows changed, synced to the window: in a list of %d %.3f ms, in a list of %d %.3f ms; "
        "ratio %.2f (goal: near 1)\n",
        kChanged, kBaseRows, sync_small_ms, list->rowCount(), sync_large_ms, sync_large_ms / sync_small_ms);
    std::printf("C: %d empty blocking calls to the GUI thread:          %8.1f ms (%.2f us/call)\n", kHops,
                hops.ms, hop_us);
    std::printf("ratio row / hop = %.3f (%.2f us a row of 6 operations; goal: at most 1)\n", row_us / hop_us,
                row_us);
    std::printf(
        "memory: %d rows add %.1f MB to the empty window (%.1f MB); their texts %.1f MB; ratio %.2f (goal: "
        "at "
        "most 3)\n",
        kRows, memory_bytes / 1e6, empty_kib * 1024.0 / 1e6, text_bytes / 1e6, memory_bytes / text_bytes);
    window.close();
    return 0;
}
