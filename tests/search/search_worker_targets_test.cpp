// The search worker over several targets: their order, the hand-over from one to the next,
// and closing the window in the middle of a search.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>

#include "app/lifecycle.h"
#include "search/search_worker.h"
#include "tests/search/search_worker_fixture.h"

namespace tolvani {
namespace {

TEST_F(SearchWorkerTest, ServicesAreSearchedOneAfterAnother) {
    app_.ui().set_text(ControlId::KeywordBox, "abc");
    app_.ui().set_text(ControlId::PageCountBox, "3");
    app_.ui().set_checked(ControlId::BaiduBox, true);
    app_.ui().set_checked(ControlId::HuaweiBox, true);
    app_.ui().set_checked(ControlId::GooddiskBox, true);
    start_search(app_);
    app_.threads().wait_all();

    const auto queries = engine_.queries();
    ASSERT_EQ(queries.size(), 9u);
    for (std::size_t i = 0; i < queries.size(); i += 3) {
        EXPECT_EQ(queries[i + 1].site, queries[i].site);
        EXPECT_EQ(queries[i + 2].site, queries[i].site);
        EXPECT_EQ(queries[i].page, 1);
        EXPECT_EQ(queries[i + 2].page, 3);
    }
}

// The services are searched in the order of their boxes, then the extra sites, every
// time: each worker's turn at the search lock is its place in the start order.
TEST_F(SearchWorkerTest, TargetsAreSearchedInTheOrderOfTheBoxesEveryTime) {
    app_.ui().set_text(ControlId::KeywordBox, "abc");
    app_.ui().set_text(ControlId::PageCountBox, "1");
    for (int number : {1, 2, 3, 9, 12, 22}) app_.ui().set_checked(service_check_box(number), true);
    app_.ui().set_checked(ControlId::OtherSitesBox, true);
    app_.set_other_sites("x.example;y.example");
    const std::vector<std::string> expected = {"pan.baidu.com",     "dl.vmall.com", "kuai.xunlei.com",
                                               "download.csdn.net", "115.com",      "www.gooddisk.com",
                                               "x.example",         "y.example"};
    for (int round = 0; round < 10; ++round) {
        engine_.clear_queries();
        start_search(app_);
        app_.threads().wait_all();
        std::vector<std::string> sites;
        for (const auto& q : engine_.queries()) sites.push_back(q.site);
        ASSERT_EQ(sites, expected) << "round " << round;
    }
}

// Rows handed on by a worker while the engine is asked for the next target: the first row
// of the given page waits until a query for the second site has come.
class OverlapWatcher final : public SearchInputs, public ResultReceiver {
  public:
    OverlapWatcher(const standin::Engine& engine, std::string second_site, int rows_before_wait)
        : engine_(engine), second_site_(std::move(second_site)), rows_before_wait_(rows_before_wait) {}

    Text keyword() const override { return "abc"; }
    int page_count() const override { return 2; }
    void receive(ResultRow row) override {
        std::lock_guard lock(mutex_);
        if (static_cast<int>(numbers.size()) == rows_before_wait_) {
            for (int i = 0; i < 500 && !second_site_asked(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            asked_while_handing_on = second_site_asked();
        }
        numbers.push_back(row.number);
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<Text> numbers;
    std::vector<std::thread::id> threads;
    bool asked_while_handing_on = false;

  private:
    bool second_site_asked() const {
        for (const auto& q : engine_.queries())
            if (q.site == second_site_) return true;
        return false;
    }

    const standin::Engine& engine_;
    const std::string second_site_;
    const int rows_before_wait_;
    std::mutex mutex_;
};

// Once a target's last page is in, the engine is asked for the next target while this one's
// rows are still being handed on; the next target's rows still come after them, numbered on.
TEST_F(SearchWorkerTest, TheNextTargetIsAskedForWhileRowsAreHandedOnAndItsRowsComeAfter) {
    const int per_page = standin::Config{}.results_per_page;
    OverlapWatcher watcher(engine_, std::string(service_host(2)), per_page);  // page 2's first row
    InterruptibleLock lock;
    InterruptibleLock row_lock;
    ResultCounter counter;
    SearchReport report;
    const SearchContext context{lock, row_lock, counter, report, watcher, watcher};
    ThreadGroup group;
    for (const SearchTarget& target : {service_target(1), service_target(2)})
        start_in_turn(group, lock, [&context, target] { search_worker(context, target); });
    group.wait_all();

    EXPECT_TRUE(watcher.asked_while_handing_on);
    std::vector<std::string> sites;
    for (const auto& q : engine_.queries()) sites.push_back(q.site + "/" + std::to_string(q.page));
    EXPECT_EQ(sites, (std::vector<std::string>{"pan.baidu.com/1", "pan.baidu.com/2", "dl.vmall.com/1",
                                               "dl.vmall.com/2"}));
    ASSERT_EQ(watcher.numbers.size(), static_cast<std::size_t>(4 * per_page));
    for (int i = 0; i < 4 * per_page; ++i) {
        EXPECT_EQ(watcher.numbers[static_cast<std::size_t>(i)], std::to_string(i + 1));
        // The first target's rows all come from its worker, then the second's from its own.
        EXPECT_EQ(watcher.threads[static_cast<std::size_t>(i)],
                  watcher.threads[i < 2 * per_page ? 0 : static_cast<std::size_t>(2 * per_page)]);
    }
    EXPECT_NE(watcher.threads.front(), watcher.threads.back());
    ASSERT_EQ(report.targets().size(), 2u);
    EXPECT_EQ(report.targets()[0].host, "pan.baidu.com");
    EXPECT_EQ(report.targets()[1].host, "dl.vmall.com");
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(row_lock.held());
}

class SlowEngineTest : public SearchWorkerTest {
  protected:
    SlowEngineTest() : SearchWorkerTest(config()) {}
    static standin::Config config() {
        standin::Config config;
        config.delay_ms = 3000;
        return config;
    }
};

TEST_F(SlowEngineTest, ClosingTheWindowStopsASearchPromptly) {
    app_.ui().set_text(ControlId::KeywordBox, "abc");
    for (int i = 1; i <= 22; ++i) app_.ui().set_checked(service_check_box(i), true);
    start_search(app_);
    for (int i = 0; i < 200 && engine_.queries().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(engine_.queries().empty());

    std::vector<ControlProperties> before;
    for (int id = 0; id < kControlCount; ++id)
        before.push_back(app_.ui().properties(static_cast<ControlId>(id)));
    const auto begin = std::chrono::steady_clock::now();
    on_main_window_destroyed(app_);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(app_.ui().row_count(ControlId::FullResultList), 0);
    EXPECT_EQ(engine_.queries().size(), 1u);
    EXPECT_FALSE(app_.search_lock().held());

    // The stopped worker did not finish its target: the filter stays off and no control
    // changed once closing began.
    EXPECT_TRUE(app_.ui().disabled(ControlId::FilterBox));
    EXPECT_FALSE(app_.ui().visible(ControlId::FilterButton));
    for (int id = 0; id < kControlCount; ++id) {
        const ControlProperties now = app_.ui().properties(static_cast<ControlId>(id));
        const ControlProperties& then = before[static_cast<std::size_t>(id)];
        EXPECT_EQ(std::tie(now.text, now.visible, now.disabled, now.checked, now.tooltip),
                  std::tie(then.text, then.visible, then.disabled, then.checked, then.tooltip))
            << "control " << id;
    }
}

}  // namespace
}  // namespace tolvani
