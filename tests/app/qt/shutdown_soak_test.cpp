// Closing the real window at random moments while a search of several services, a check
// of every link and a filter are under way, fifty times over: each close and each App's
// destruction must return, with no crash and every thread joined. Run under the thread
// and address sanitizers this also looks for races and leaks on the way out.
//
// The moments come from a seeded generator; the seed is printed, and TOLVANI_SOAK_SEED
// replays a run.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/qt/main_window.h"
#include "core/app.h"
#include "settings/service_table.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/temp_dir.h"
#include "tools/standin/standin_engine.h"
#include "window/qt/qt_desktop_services.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 50;
// Only a bound to fail on instead of hanging; a sound close takes a small part of it.
constexpr auto kHangLimit = 10s;

QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

// The result pages behind the links: each answered after 100 to 300 ms. A page is
// waited for in short slices so that the server stops at once.
class SlowPages final {
  public:
    SlowPages() {
        http_.set_keep_alive_max_count(1);
        http_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests_;
            const auto delay = std::chrono::milliseconds(100 + std::hash<std::string>{}(request.path) % 201);
            const auto until = std::chrono::steady_clock::now() + delay;
            while (!stopping_.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(5ms);
            const bool gone = request.path.size() % 3 == 0;
            std::string page = "<html><head>";
            if (declare_charset_.load()) page += "<meta charset=\"utf-8\">";
            page += gone ? "<title>百度网盘 链接不存在</title>" : "<title>请输入提取码</title>";
            page += "</head><body>分享</body></html>";
            response.set_content(page, "text/html");
        });
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~SlowPages() {
        stopping_.store(true);
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }
    SlowPages(const SlowPages&) = delete;
    SlowPages& operator=(const SlowPages&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // Without a charset the check's probe warns with a message box.
    void declare_charset(bool on) { declare_charset_.store(on); }
    int requests() const { return requests_.load(); }

  private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> declare_charset_{true};
    std::atomic<int> requests_{0};
};

// Ends the process with a message when a step does not come back: a hung close would
// otherwise hang the whole run instead of failing it.
class Watchdog final {
  public:
    explicit Watchdog(unsigned seed) : seed_(seed), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void arm(std::string what) {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
        deadline_ = std::chrono::steady_clock::now() + kHangLimit;
        armed_ = true;
        changed_.notify_all();
    }
    void disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
        changed_.notify_all();
    }

  private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!armed_) {
                changed_.wait(lock);
                continue;
            }
            if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                std::fprintf(stderr, "shutdown soak: %s did not return (seed %u)\n", what_.c_str(), seed_);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    unsigned seed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string what_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool quit_ = false;
    std::thread thread_;
};

unsigned soak_seed() {
    if (const char* given = std::getenv("TOLVANI_SOAK_SEED"); given && *given)
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

class ShutdownSoakTest : public ::testing::Test {
  protected:
    ShutdownSoakTest() : previous_dir_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
        qputenv("TOLVANI_RUN_DIR", QByteArray::fromStdString(dir_.path().string()));
    }
    ~ShutdownSoakTest() override {
        qunsetenv("TOLVANI_SEARCH_HOST");
        qunsetenv("TOLVANI_RUN_DIR");
        std::filesystem::current_path(previous_dir_);
    }

    test::TempDir dir_;
    std::filesystem::path previous_dir_;
};

struct RoundPlan {
    std::vector<int> services;  // indices 1..22
    int check_ms;
    int filter_ms;
    int close_ms;
    bool charset;
    bool answer_boxes;  // otherwise a warning stays open until the close
};

RoundPlan plan_round(std::mt19937& random) {
    RoundPlan plan;
    std::vector<int> all(kServiceCount);
    std::iota(all.begin(), all.end(), 1);
    std::shuffle(all.begin(), all.end(), random);
    plan.services.assign(all.begin(), all.begin() + std::uniform_int_distribution<int>(2, 5)(random));
    plan.check_ms = std::uniform_int_distribution<int>(0, 500)(random);
    plan.filter_ms = std::uniform_int_distribution<int>(0, 600)(random);
    plan.close_ms = std::uniform_int_distribution<int>(20, 700)(random);
    plan.charset = std::uniform_int_distribution<int>(0, 3)(random) != 0;
    plan.answer_boxes = std::uniform_int_distribution<int>(0, 1)(random) != 0;
    return plan;
}

void trigger_menu_item(MainWindow& window, const char* utf8_title) {
    for (QAction* action : window.result_menu()->actions())
        if (action->text() == Q(utf8_title)) return action->trigger();
    ADD_FAILURE() << utf8_title << " is not in the menu";
}

TEST_F(ShutdownSoakTest, ClosingAtRandomMomentsAlwaysEndsPromptly) {
    const unsigned seed = soak_seed();
    std::cout << "shutdown soak seed " << seed << " (TOLVANI_SOAK_SEED replays it)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    Watchdog watchdog(seed);

    SlowPages pages;
    standin::Config config;
    config.delay_ms = 15;
    config.results_per_page = 8;
    config.link_host = pages.host();  // the checks stay on this machine
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    qputenv("TOLVANI_SEARCH_HOST", QByteArray::fromStdString("127.0.0.1:" + std::to_string(port)));

    int rounds_with_rows = 0;
    std::size_t boxes_answered = 0;
    int closes_over_a_box = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        const RoundPlan plan = plan_round(random);
        pages.declare_charset(plan.charset);

        auto desktop = std::make_unique<QtDesktopServices>();
        auto app = std::make_unique<App>(desktop.get());
        auto window = std::make_unique<MainWindow>(*app, *desktop);
        window->show();
        // The probe's "貌似有点问题了" when a page has no charset.
        std::optional<test::ModalAnswerer> answerer;
        if (plan.answer_boxes) answerer.emplace();

        for (int index : plan.services)
            qobject_cast<QCheckBox*>(window->control(service_check_box(index)))->click();
        auto* pages_box = qobject_cast<QLineEdit*>(window->control(ControlId::PageCountBox));
        pages_box->setFocus();
        pages_box->selectAll();
        test::type_text(pages_box, Q("3"));
        test::type_text(qobject_cast<QLineEdit*>(window->control(ControlId::KeywordBox)), Q("abc"));
        // Typed before the search, which keeps the filter box disabled until a worker ends.
        test::type_text(qobject_cast<QLineEdit*>(window->control(ControlId::FilterBox)), Q("第1页"));
        qobject_cast<QPushButton*>(window->control(ControlId::SearchButton))->click();

        bool closed = false;
        int rows_at_close = 0;
        MainWindow* w = window.get();
        QTimer::singleShot(plan.check_ms, w, [w] { trigger_menu_item(*w, "全部验证"); });
        QTimer::singleShot(plan.filter_ms, w,
                           [w] { qobject_cast<QToolButton*>(w->control(ControlId::FilterButton))->click(); });
        QTimer::singleShot(plan.close_ms, w, [&, w] {
            rows_at_close = app->ui().row_count(ControlId::FullResultList);
            if (QApplication::activeModalWidget()) ++closes_over_a_box;
            watchdog.arm("closing the window");
            w->close();
            watchdog.disarm();
            closed = true;
        });
        ASSERT_TRUE(test::wait_until([&] { return closed; }, static_cast<int>(kHangLimit / 1ms)));
        EXPECT_EQ(app->threads().running_count(), 0u);
        EXPECT_FALSE(app->search_lock().held());
        if (rows_at_close > 0) ++rounds_with_rows;
        if (answerer) boxes_answered += answerer->boxes().size();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        // Whatever the timers or a late box still try after the close starts nothing.
        QCoreApplication::processEvents();
        trigger_menu_item(*window, "全部验证");
        EXPECT_EQ(app->threads().running_count(), 0u);

        watchdog.arm("destroying the window and the App");
        window.reset();
        app.reset();
        desktop.reset();
        watchdog.disarm();
    }
    std::cout << rounds_with_rows << " of " << kRounds << " rounds closed with rows, " << pages.requests()
              << " link pages asked for, " << boxes_answered << " warnings answered, " << closes_over_a_box
              << " closes over an open warning" << std::endl;
    // The soak only means something if searches got under way and links were checked.
    EXPECT_GT(rounds_with_rows, 0);
    EXPECT_GT(pages.requests(), 0);
}

}  // namespace
}  // namespace tolvani
