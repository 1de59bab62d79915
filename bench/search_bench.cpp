// A whole search into the real (offscreen) window against the stand-in engine:
// 22 services x 5 pages x 100 results = 11,000 rows, against fetching the same 110
// pages with a bare libcurl loop in the same run. Prints both times and their ratio
// (goal: at most 1.5), the rows per second, and the peak memory with 11,000 rows listed.
// The same search with a receiver that only counts the rows (the fetches and the page
// work, no window) runs first: the difference is the window's share. A search ends when its
// last worker has returned and, into the window, the list holds every row: the moment is
// taken as it happens.
//
// Every figure comes with the CPU time of the whole process (the stand-in engine runs in it,
// so the server's work is counted too), and the floor that sets: the bare loop's CPU time
// and the reading of its pages, spread over every core. Beside them, the CPU time by kind of
// thread, and how long the threads that carry the fetches (the exchanges and the engine)
// waited, ready, for a core: what the search's other work on the same cores costs the
// fetching.
#include <curl/curl.h>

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
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/qt/app_font.h"
#include "app/qt/main_window.h"
#include "base/memory_policy.h"
#include "bench/cpu_time.h"
#include "bench/median.h"
#include "core/app.h"
#include "search/search_command.h"
#include "search/search_worker.h"
#include "settings/service_table.h"
#include "tools/standin/standin_engine.h"
#include "window/qt/qt_desktop_services.h"
#include "window/qt/result_list_model.h"

namespace {

using namespace tolvani;
using tolvani::bench::median;
using tolvani::bench::process_cpu_ms;
using tolvani::bench::thread_times_ms;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 5;
constexpr int kResults = 100;
// Rounds of each kind: the machine's moments move a single round by a third, the median of
// eleven far less.
constexpr int kRounds = 11;

// Wall and CPU milliseconds of one run.
struct Spent {
    double wall = 0;
    double cpu = 0;
    tolvani::bench::ThreadTimes threads;  // the run's CPU and run-queue delay by kind of thread
};

// The median of one figure over the rounds of a run.
template <typename Figure>
double median(const std::vector<Spent>& rounds, Figure figure) {
    std::vector<double> values;
    for (const Spent& spent : rounds) values.push_back(figure(spent));
    return median(std::move(values));
}

long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The same 110 query URLs the search sends, fetched one after another; the pages are kept
// in kept when it is given.
Spent bare_libcurl(const std::string& engine, std::size_t& bytes, std::vector<std::string>* kept = nullptr) {
    const auto start = Clock::now();
    const double cpu_start = process_cpu_ms();
    const tolvani::bench::ThreadTimes threads_start = thread_times_ms();
    // One easy handle for every page. The stand-in answers one request per connection, so every
    // page comes over a new one, here as in the search.
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    for (int i = 1; i <= kServiceCount; ++i) {
        for (int page = 1; page <= kPages; ++page) {
            const std::string url = "http://" + engine + "/web?num=100&query=site%3A" +
                                    std::string(service_host(i)) +
                                    "+abc&ie=utf8&cid=&page=" + std::to_string(page) + "&w=01029901&dr=1";
            body.clear();
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_perform(curl);
            bytes += body.size();
            if (kept) kept->push_back(body);
        }
    }
    curl_easy_cleanup(curl);
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
            process_cpu_ms() - cpu_start, thread_times_ms() - threads_start};
}

// The search without a window: every result is counted and dropped.
class CountingSearch final : public SearchInputs, public ResultReceiver {
  public:
    explicit CountingSearch(std::atomic<int>& rows) : rows_(rows) {}
    Text keyword() const override { return "abc"; }
    int page_count() const override { return kPages; }
    void receive(ResultRow) override { rows_.fetch_add(1, std::memory_order_relaxed); }

  private:
    std::atomic<int>& rows_;
};

// Starts the search as the search button does, with the given worker, and serves the
// window's events until every worker has ended and, when a list is given, it holds rows
// rows. The wall time runs to the later of the moment the last worker returned and the
// moment the list came to hold them, each taken as it happens.
Spent run_search(App& app, const WorkerRoutine& routine, ResultListModel* list = nullptr, int rows = 0) {
    // Nothing here wakes the GUI thread while the search runs (the program has no timer that
    // polls either): the loop is told when the last worker returns and when the list is full,
    // and only then looks, every millisecond, for the worker threads to have ended.
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    std::atomic<int> workers_left{kServiceCount};
    std::optional<Clock::time_point> listed;
    const auto try_to_end = [&] {
        if (workers_left.load() != 0 || (list && !listed)) return;
        if (app.threads().running_count() == 0)
            loop.quit();
        else if (!check.isActive())
            check.start();
    };
    QObject::connect(&check, &QTimer::timeout, try_to_end);
    std::atomic<Clock::rep> last_returned{0};
    const WorkerRoutine counted = [&](App& a, const SearchTarget& target) {
        routine(a, target);
        if (workers_left.fetch_sub(1) == 1) {
            last_returned.store(Clock::now().time_since_epoch().count());
            QMetaObject::invokeMethod(&loop, try_to_end, Qt::QueuedConnection);
        }
    };
    QMetaObject::Connection watch_rows;
    if (list)
        watch_rows = QObject::connect(list, &QAbstractItemModel::rowsInserted, [&] {
            if (listed || list->rowCount() != rows) return;
            listed = Clock::now();
            try_to_end();
        });
    const auto start = Clock::now();
    const double cpu_start = process_cpu_ms();
    const tolvani::bench::ThreadTimes threads_start = thread_times_ms();
    start_search(app, counted);
    loop.exec();
    QObject::disconnect(watch_rows);
    const Clock::time_point returned{Clock::duration(last_returned.load())};
    const Clock::time_point end = listed ? std::max(*listed, returned) : returned;
    return {std::chrono::duration<double, std::milli>(end - start).count(), process_cpu_ms() - cpu_start,
            thread_times_ms() - threads_start};
}

}  // namespace

int main(int argc, char** argv) {
    tolvani::keep_freed_memory_for_reuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("no_proxy", "*", 1);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication application(argc, argv);
    use_cjk_font();  // as the program starts: the list paints in the program's own font

    standin::Config config;
    config.results_per_page = kResults;
    config.pages_per_host = kPages;
    standin::Engine engine(config);
    const int port = engine.start();
    if (port < 0) return 1;
    const std::string host = "127.0.0.1:" + std::to_string(port);
    setenv("TOLVANI_SEARCH_HOST", host.c_str(), 1);

    QtDesktopServices desktop;
    App app(&desktop);
    MainWindow window(app, desktop);
    window.show();
    QCoreApplication::processEvents();

    app.ui().set_text(ControlId::KeywordBox, "abc");
    app.ui().set_text(ControlId::PageCountBox, std::to_string(kPages));
    app.ui().set_checked(ControlId::AllServicesBox, true);
    select_all_services(app);
    app.ui().set_checked(ControlId::OtherSitesBox, false);

    // Rounds of the three, taken in turn so that a busy moment of the machine falls on all
    // of them; the medians are compared.
    ResultListModel* list = window.mirror().model(ControlId::FullResultList);
    const int expected = kServiceCount * kPages * kResults;
    std::atomic<int> counted{0};
    std::size_t bytes = 0;
    std::vector<Spent> bare, counting, listing;
    long rss_before = 0;
    long rss_listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        bytes = 0;
        bare.push_back(bare_libcurl(host, bytes));
        counted = 0;
        counting.push_back(run_search(app, [&counted](App& a, const SearchTarget& target) {
            CountingSearch receiver(counted);
            ResultCounter counter;
            SearchReport report;
            search_worker({a.search_lock(), a.row_lock(), counter, report, receiver, receiver}, target);
        }));
        if (round == 0) rss_before = status_kib("VmRSS:");
        listing.push_back(run_search(app, search_in_window, list, expected));
        if (round == 0) rss_listed = status_kib("VmRSS:");
    }
    const auto wall = [](const Spent& s) { return s.wall; };
    const auto cpu = [](const Spent& s) { return s.cpu; };
    const auto exchanges_waited = [](const Spent& s) { return s.threads.waited.exchanges; };
    const auto engine_waited = [](const Spent& s) { return s.threads.waited.others; };
    const auto main_waited = [](const Spent& s) { return s.threads.waited.main; };
    const double bare_ms = median(bare, wall);
    const double counting_ms = median(counting, wall);
    const double search_ms = median(listing, wall);
    std::vector<std::string> pages;
    std::size_t ignored = 0;
    bare_libcurl(host, ignored, &pages);
    std::size_t rows_read = 0;
    const double reading_ms =
        tolvani::bench::reading_cpu_ms(std::vector<std::string_view>(pages.begin(), pages.end()), rows_read);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double floor_ms = std::max(bare_ms, (median(bare, cpu) + reading_ms) / cores);

    std::printf("search_bench: %d services x %d pages x %d results, medians of %d rounds\n", kServiceCount,
                kPages, kResults, kRounds);
    std::printf("  bare libcurl, the same %d pages:        %8.1f ms (%.1f MB)\n", kServiceCount * kPages,
                bare_ms, bytes / 1e6);
    std::printf("  the same search, rows counted, no window: %8.1f ms (%d rows)\n", counting_ms,
                counted.load());
    std::printf("  whole search into the offscreen window:  %8.1f ms (%d rows listed)\n", search_ms,
                list->rowCount());
    std::printf("  ratio search without window / bare fetches = %.2f; the window's share %.1f ms (%.0f%%)\n",
                counting_ms / bare_ms, search_ms - counting_ms,
                100.0 * (search_ms - counting_ms) / search_ms);
    std::printf("  ratio search / bare fetches = %.2f (goal: at most 1.5)\n", search_ms / bare_ms);
    std::printf("  rows per second: %.0f\n", list->rowCount() / (search_ms / 1000.0));
    std::printf("  CPU time of the process (the engine's included) on this machine's %u cores:\n", cores);
    std::printf(
        "    bare loop %.1f ms (%.1f cores busy through it); reading its pages alone, in the cache, %.1f "
        "ms\n",
        median(bare, cpu), median(bare, cpu) / bare_ms, reading_ms);
    std::printf("    search without window %.1f ms; into the window %.1f ms\n", median(counting, cpu),
                median(listing, cpu));
    std::printf(
        "    by kind of thread (medians, ms): the fetching's (bare loop or exchanges) / the engine and "
        "the rest / the GUI thread / the workers (what is left)\n");
    for (const auto& [name, rounds] :
         {std::pair{"bare loop", &bare}, std::pair{"search without window", &counting},
          std::pair{"search into the window", &listing}}) {
        const bool bare_loop = rounds == &bare;
        std::printf(
            "      %-24s %5.1f / %5.1f / %5.1f / %5.1f\n", name,
            median(*rounds,
                   [&](const Spent& s) { return bare_loop ? s.threads.ran.main : s.threads.ran.exchanges; }),
            median(*rounds, [](const Spent& s) { return s.threads.ran.others; }),
            median(*rounds, [&](const Spent& s) { return bare_loop ? 0.0 : s.threads.ran.main; }),
            median(*rounds, [](const Spent& s) {
                return s.cpu - s.threads.ran.exchanges - s.threads.ran.others - s.threads.ran.main;
            }));
    }
    std::printf(
        "  floor (bare loop and reading, over %u cores, or the bare loop's wall) = %.1f ms = %.2f x\n", cores,
        floor_ms, floor_ms / bare_ms);
    std::printf(
        "  threads ready to run but waiting for a core (the kernel's run-queue delay, medians; the "
        "workers, which end with the search, not counted):\n");
    std::printf("    bare loop: its own thread %.1f ms, the engine's %.1f ms\n", median(bare, main_waited),
                median(bare, engine_waited));
    for (const auto& [name, rounds] :
         {std::pair{"search without window", &counting}, std::pair{"search into the window", &listing}})
        std::printf("    %s: the exchanges' %.1f ms, the engine's %.1f ms, the GUI thread's %.1f ms\n", name,
                    median(*rounds, exchanges_waited), median(*rounds, engine_waited),
                    median(*rounds, main_waited));
    const double fetching_waited = median(listing, exchanges_waited) + median(listing, engine_waited) -
                                   median(bare, main_waited) - median(bare, engine_waited);
    std::printf(
        "    into the window, the fetching (exchanges and engine) waited %.1f ms more than the bare loop's; "
        "the search took %.1f ms more\n",
        fetching_waited, search_ms - bare_ms);
    std::printf(
        "  memory: peak %.1f MB; %d rows listed add %.1f MB (%.0f bytes a row) to the window after a search "
        "without it (%.1f MB)\n",
        status_kib("VmHWM:") / 1024.0, expected, (rss_listed - rss_before) / 1024.0,
        (rss_listed - rss_before) * 1024.0 / expected, rss_before / 1024.0);
    window.close();
    return 0;
}
