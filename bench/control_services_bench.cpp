// Writing result rows through the control services into the real window, against the
// bare cost of a blocking hop to the GUI thread.
//
// A: a worker writes 10,000 rows as a search does (insert-row, three cells, refresh, the
//    count label: 60,000 operations) while the window's event loop mirrors them into the
//    list; timed until the list shows every row.
// B: a worker makes 10,000 empty blocking calls to the GUI thread through the desktop
//    services, the hop every control operation would cost if each went to the GUI thread.
// Goal: A costs at most what B costs.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "app/qt/main_window.h"
#include "base/codepage.h"
#include "state/app_state.h"
#include "state/qt/qt_desktop_services.h"
#include "state/qt/result_list_model.h"

namespace {

using namespace tolvani;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 10000;

// Runs work on a worker thread while the GUI thread serves events, until finished() holds
// on the GUI thread. Returns the elapsed milliseconds.
double run_with_event_loop(const std::function<void()>& work, const std::function<bool()>& finished) {
    std::atomic<bool> done{false};
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done.load() && finished()) loop.quit();
    });
    check.start();
    const auto start = Clock::now();
    std::thread worker([&] {
        work();
        done = true;
    });
    loop.exec();
    const auto end = Clock::now();
    worker.join();
    return std::chrono::duration<double, std::milli>(end - start).count();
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

    const Text title = utf8_to_gbk("【高清】某电影合集 第一季 全集 百度网盘下载");
    const Text count_prefix = utf8_to_gbk("资源数：");
    ResultListModel* list = window.mirror().model(ControlId::FullResultList);

    const double rows_ms = run_with_event_loop(
        [&] {
            for (int i = 0; i < kRows; ++i) {
                const int row = app.ui.insert_row(ControlId::FullResultList);
                app.ui.set_cell_text(ControlId::FullResultList, row, ResultColumn::Number,
                                     std::to_string(i + 1));
                app.ui.set_cell_text(ControlId::FullResultList, row, ResultColumn::Title, title);
                app.ui.set_cell_text(ControlId::FullResultList, row, ResultColumn::Link,
                                     "http://pan.baidu.com/share/link?uk=12345&shareid=" + std::to_string(i));
                app.ui.refresh(ControlId::FullResultList);
                app.ui.set_text(ControlId::CountLabel, count_prefix + std::to_string(row + 1));
            }
        },
        [&] { return list->rowCount() == kRows; });

    const double hops_ms = run_with_event_loop(
        [&] {
            for (int i = 0; i < kRows; ++i) desktop.run_on_gui([] {});
        },
        [] { return true; });

    std::printf(
        "rows:  %d rows x 6 operations from a worker, shown in the list: %8.1f ms (%.2f us/operation)\n",
        kRows, rows_ms, rows_ms * 1000.0 / (kRows * 6));
    std::printf("hops:  %d empty blocking calls to the GUI thread:            %8.1f ms (%.2f us/call)\n",
                kRows, hops_ms, hops_ms * 1000.0 / kRows);
    std::printf("ratio: rows / hops = %.3f (goal: at most 1)\n", rows_ms / hops_ms);
    window.close();
    return 0;
}
