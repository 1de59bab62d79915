// The search worker against the stand-in engine on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <tuple>

#include "app/lifecycle.h"
#include "search/search_command.h"
#include "search/search_worker.h"
#include "state/app_state.h"
#include "state/service_table.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"
#include "web/fetch_page.h"

namespace tolvani {
namespace {

using test::G;

class SearchWorkerTest : public ::testing::Test {
  protected:
    SearchWorkerTest() : SearchWorkerTest(standin::Config{}) {}
    explicit SearchWorkerTest(standin::Config config) : engine_(std::move(config)) {}

    void SetUp() override {
        port_ = engine_.start();
        ASSERT_GT(port_, 0);
        host_.emplace(port_);
        fill_service_table(app_.ServiceTable);
    }

    std::shared_ptr<const SearchReport> search(std::string_view keyword, std::string_view pages,
                                               const SearchTarget& target) {
        app_.ui.set_text(ControlId::KeywordBox, keyword);
        app_.ui.set_text(ControlId::PageCountBox, pages);
        return search_in_window(app_, target);
    }

    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& q : engine_.queries()) out.push_back(q.target);
        return out;
    }

    Text cell(int row, ResultColumn column) const {
        return app_.ui.cell_text(ControlId::FullResultList, row, column);
    }

    // Ends filter controls off and a count label that a finished worker must restore.
    void dirty_end_state() {
        app_.ui.set_disabled(ControlId::FilterBox, true);
        app_.ui.set_visible(ControlId::FilterButton, false);
        app_.ui.set_text(ControlId::CountLabel, "");
    }

    void expect_end_state(int rows) {
        EXPECT_EQ(app_.ui.text(ControlId::CountLabel), G("资源数：") + std::to_string(rows));
        EXPECT_FALSE(app_.ui.disabled(ControlId::FilterBox));
        EXPECT_TRUE(app_.ui.visible(ControlId::FilterButton));
        EXPECT_FALSE(app_.SearchLock.held());
    }

    standin::Engine engine_;
    int port_ = 0;
    std::optional<test::SearchHostOverride> host_;
    test::RecordingDesktop desktop_;
    App app_{&desktop_};

    std::string prefix() const { return "/web?num=100&query=site%3A"; }
};

TEST_F(SearchWorkerTest, BuildsTheQueryUrlByteForByte) {
    search("abc", "1", service_target(1));
    search("abc", "1", extra_site_target(1, ""));
    search(G("网盘 x_y"), "1", extra_site_target(2, "my.site"));
    EXPECT_EQ(targets(),
              (std::vector<std::string>{
                  prefix() + "pan.baidu.com+abc&ie=utf8&cid=&page=1&w=01029901&dr=1",
                  prefix() + "+abc&ie=utf8&cid=&page=1&w=01029901&dr=1",
                  prefix() + "my.site+%E7%BD%91%E7%9B%98%20x%5Fy&ie=utf8&cid=&page=1&w=01029901&dr=1",
              }));
}

TEST_F(SearchWorkerTest, PageCountIsReadAsANumberCutTowardZero) {
    struct Case {
        const char* pages;
        std::size_t queries;
    };
    for (const Case& c :
         {Case{"2.9", 2}, Case{"0", 0}, Case{"", 0}, Case{"x", 0}, Case{"-3", 0}, Case{"\xA3\xB3", 3}}) {
        SCOPED_TRACE(c.pages);
        engine_.clear_queries();
        dirty_end_state();
        search("abc", c.pages, service_target(3));
        EXPECT_EQ(engine_.queries().size(), c.queries);
        expect_end_state(app_.ui.row_count(ControlId::FullResultList));
    }
}

TEST_F(SearchWorkerTest, FillsRowsInPageOrderWithRunningNumbers) {
    search("abc", "2", service_target(9));
    const int per_page = standin::Config{}.results_per_page;
    ASSERT_EQ(app_.ui.row_count(ControlId::FullResultList), 2 * per_page);
    for (int row = 0; row < 2 * per_page; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, ResultColumn::Number), std::to_string(row + 1));
        EXPECT_EQ(cell(row, ResultColumn::LinkState), "");
        const int page = row / per_page + 1;
        EXPECT_EQ(cell(row, ResultColumn::Title), G("abc 资源合集 第" + std::to_string(page) + "页第" +
                                                    std::to_string(row % per_page + 1) + "个 分享"));
        EXPECT_EQ(cell(row, ResultColumn::Link).find("&amp;"), std::string::npos);
        EXPECT_NE(cell(row, ResultColumn::Link).find("from=search&p=" + std::to_string(page)),
                  std::string::npos);
    }
    expect_end_state(2 * per_page);
}

// Inputs the user changes while the worker runs: each read of the keyword gives the next
// one ("k1", "k2", ...), and once the first page is read the page count drops to 1.
class ChangingInputs final : public SearchInputs, public ResultReceiver {
  public:
    Text keyword() const override { return "k" + std::to_string(++keyword_reads); }
    int page_count() const override {
        ++page_count_reads;
        return pages.load();
    }
    void receive(ResultRow) override {}
    void page_done() override { pages.store(1); }

    std::atomic<int> pages{1};
    mutable std::atomic<int> keyword_reads{0};
    mutable std::atomic<int> page_count_reads{0};
};

TEST_F(SearchWorkerTest, KeywordIsReadForEveryPageAndThePageCountOnceTheLockIsTaken) {
    ChangingInputs inputs;
    InterruptibleLock lock;
    InterruptibleLock row_lock;
    std::atomic<std::int32_t> counter{0};
    SearchReport report;
    const SearchContext context{lock, row_lock, counter, report, inputs, inputs};
    ASSERT_TRUE(lock.try_acquire());
    ThreadGroup group;
    group.start([&] { search_worker(context, service_target(7)); });

    // While the worker waits for its turn it reads nothing; the page count set meanwhile counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(inputs.page_count_reads, 0);
    EXPECT_EQ(inputs.keyword_reads, 0);
    inputs.pages = 3;
    lock.release();
    group.wait_all();

    std::vector<std::pair<std::string, int>> asked;
    for (const auto& q : engine_.queries()) asked.emplace_back(q.keyword, q.page);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"k1", 1}, {"k2", 2}, {"k3", 3}}));
    EXPECT_EQ(inputs.page_count_reads, 1);
    EXPECT_FALSE(lock.held());
}

class OddPagesTest : public SearchWorkerTest {
  protected:
    OddPagesTest() : SearchWorkerTest(config()) {}
    static standin::Config config() {
        standin::Config config;
        config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
            auto block = [](std::string title, std::string link) {
                return "<a sogou_preview_title=\"" + title + "\" sogou_preview_link=\"" + link + "\">x</a>\n";
            };
            if (q.keyword == "clean")
                return block("<em>abc</em> <!--red_beg-->x<!--red_end-->", "http://h/a?a=1&amp;b=2") +
                       block("<EM>abc</EM>", "http://h/s?shareid=123&amp;uk=456") +
                       block("t3", "http://h/s?shareid=12&amp;UK=34") +
                       block("t4", "http://h/s?shareid=5&amp;uk=7") +
                       block("t5", "http://h/s?shareid=123&uk=456&fid=789") +
                       block("t6", "http://h/s?SHAREID=12&amp;uk=34");
            if (q.keyword == "count") {
                std::string page;
                for (int i = 0; i < (q.page == 1 ? 2 : 3); ++i)
                    page += block("r", "http://h/" + std::to_string(i));
                return page;
            }
            return std::nullopt;
        };
        return config;
    }
};

TEST_F(OddPagesTest, CleansTitlesAndRewritesShareLinks) {
    search("clean", "1", service_target(4));
    ASSERT_EQ(app_.ui.row_count(ControlId::FullResultList), 6);
    EXPECT_EQ(cell(0, ResultColumn::Title), "abc x");
    EXPECT_EQ(cell(0, ResultColumn::Link), "http://h/a?a=1&b=2");
    EXPECT_EQ(cell(1, ResultColumn::Title), "abc");
    EXPECT_EQ(cell(1, ResultColumn::Link), "http://pan.baidu.com/share/link?uk=456&shareid=123");
    // Numbers the pattern would take, but "UK=" is not "uk=": only "amp;" goes.
    EXPECT_EQ(cell(2, ResultColumn::Link), "http://h/s?shareid=12&UK=34");
    EXPECT_EQ(cell(3, ResultColumn::Link), "http://h/s?shareid=5&uk=7");  // numbers too short for the pattern
    EXPECT_EQ(cell(4, ResultColumn::Link), "http://pan.baidu.com/share/link?uk=456&fid=7&shareid=123");
    // A lower-case "uk=" marks a share link; the pattern then ignores case.
    EXPECT_EQ(cell(5, ResultColumn::Link), "http://pan.baidu.com/share/link?uk=34&shareid=12");
}

TEST_F(OddPagesTest, CountLabelStepsWithEveryRow) {
    std::vector<Text> labels;
    app_.ui.set_change_listener([&] {
        app_.ui.take_changes();
        const Text label = app_.ui.text(ControlId::CountLabel);
        if (!label.empty() && (labels.empty() || labels.back() != label)) labels.push_back(label);
    });
    search("count", "2", service_target(5));
    app_.ui.set_change_listener(nullptr);
    std::vector<Text> expected;
    for (int i = 1; i <= 5; ++i) expected.push_back(G("资源数：") + std::to_string(i));
    EXPECT_EQ(labels, expected);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(cell(row, ResultColumn::Number), std::to_string(row + 1));
}

TEST_F(SearchWorkerTest, ServicesAreSearchedOneAfterAnother) {
    app_.ui.set_text(ControlId::KeywordBox, "abc");
    app_.ui.set_text(ControlId::PageCountBox, "3");
    app_.ui.set_checked(ControlId::BaiduBox, true);
    app_.ui.set_checked(ControlId::HuaweiBox, true);
    app_.ui.set_checked(ControlId::GooddiskBox, true);
    start_search(app_);
    app_.threads.wait_all();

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
    app_.ui.set_text(ControlId::KeywordBox, "abc");
    app_.ui.set_text(ControlId::PageCountBox, "1");
    for (int number : {1, 2, 3, 9, 12, 22}) app_.ui.set_checked(service_check_box(number), true);
    app_.ui.set_checked(ControlId::OtherSitesBox, true);
    app_.OtherSites = "x.example;y.example";
    const std::vector<std::string> expected = {"pan.baidu.com",     "dl.vmall.com", "kuai.xunlei.com",
                                               "download.csdn.net", "115.com",      "www.gooddisk.com",
                                               "x.example",         "y.example"};
    for (int round = 0; round < 10; ++round) {
        engine_.clear_queries();
        start_search(app_);
        app_.threads.wait_all();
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
    std::atomic<std::int32_t> counter{0};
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

class TimeOutTest : public SearchWorkerTest {
  protected:
    TimeOutTest() : SearchWorkerTest(config()) {}
    static standin::Config config() {
        standin::Config config;
        config.results_per_page = 2;
        // Page 1 never comes in time; page 2 does.
        config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
            if (q.page == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return std::nullopt;
        };
        return config;
    }
    void SetUp() override {
        SearchWorkerTest::SetUp();
        set_omitted_time_limit_for_tests(500);
    }
    void TearDown() override { set_omitted_time_limit_for_tests(0); }
};

TEST_F(TimeOutTest, APageThatTimesOutGivesNoRowsAndTheNextPageIsStillFetched) {
    const auto report = search("abc", "2", service_target(1));
    ASSERT_EQ(engine_.queries().size(), 2u);
    EXPECT_EQ(engine_.queries()[1].page, 2);
    ASSERT_EQ(app_.ui.row_count(ControlId::FullResultList), 2);
    EXPECT_EQ(cell(0, ResultColumn::Number), "1");
    EXPECT_NE(cell(0, ResultColumn::Title).find(G("第2页")), std::string::npos);
    expect_end_state(2);
    ASSERT_EQ(report->targets().size(), 1u);
    EXPECT_EQ(report->targets()[0].timeouts, 1);
    EXPECT_NE(app_.ui.tooltip(ControlId::CountLabel).find(G("超时 1 次")), std::string::npos);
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
    app_.ui.set_text(ControlId::KeywordBox, "abc");
    for (int i = 1; i <= 22; ++i) app_.ui.set_checked(service_check_box(i), true);
    start_search(app_);
    for (int i = 0; i < 200 && engine_.queries().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(engine_.queries().empty());

    std::vector<ControlProperties> before;
    for (int id = 0; id < kControlCount; ++id)
        before.push_back(app_.ui.properties(static_cast<ControlId>(id)));
    const auto begin = std::chrono::steady_clock::now();
    on_main_window_destroyed(app_);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(app_.ui.row_count(ControlId::FullResultList), 0);
    EXPECT_EQ(engine_.queries().size(), 1u);
    EXPECT_FALSE(app_.SearchLock.held());

    // The stopped worker did not finish its target: the filter stays off and no control
    // changed once closing began.
    EXPECT_TRUE(app_.ui.disabled(ControlId::FilterBox));
    EXPECT_FALSE(app_.ui.visible(ControlId::FilterButton));
    for (int id = 0; id < kControlCount; ++id) {
        const ControlProperties now = app_.ui.properties(static_cast<ControlId>(id));
        const ControlProperties& then = before[static_cast<std::size_t>(id)];
        EXPECT_EQ(std::tie(now.text, now.visible, now.disabled, now.checked, now.tooltip),
                  std::tie(then.text, then.visible, then.disabled, then.checked, then.tooltip))
            << "control " << id;
    }
}

}  // namespace
}  // namespace tolvani
