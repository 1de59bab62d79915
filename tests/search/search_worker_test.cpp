// The search worker on one target against the stand-in engine on 127.0.0.1: the query, the
// page count, the rows it fills and cleans, and a page that times out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "search/search_worker.h"
#include "tests/search/search_worker_fixture.h"
#include "web/fetch_page.h"

namespace tolvani {
namespace {

using test::G;

// Three searches: a service target, an extra site with an empty host, and an extra site whose
// keyword has non-ASCII text, a space and an underscore.
TEST_F(SearchWorkerTest, BuildsTheQueryUrlByteForByte) {
    search("abc", "1", service_target(1));
    search("abc", "1", extra_site_target(1, ""));
    search(G("网盘 x_y"), "1", extra_site_target(2, "my.site"));
    // The empty host leaves 'site%3A' followed directly by '+'; in the third query the keyword is
    // escaped byte by byte, the space as %20 and even '_' as %5F.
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
    // '2.9' is cut to 2, while zero, empty, non-numeric and negative input ask for no page at all.
    for (const Case& c :
         {Case{"2.9", 2}, Case{"0", 0}, Case{"", 0}, Case{"x", 0}, Case{"-3", 0}, Case{"\xA3\xB3", 3}}) {
        SCOPED_TRACE(c.pages);
        engine_.clear_queries();
        // Each case spoils the end state first, so even a search that asks for no page must still
        // restore the filter controls and the count label.
        dirty_end_state();
        search("abc", c.pages, service_target(3));
        EXPECT_EQ(engine_.queries().size(), c.queries);
        // The row count actually shown is passed in, because the count label must match it
        // whatever number of pages ran.
        expect_end_state(app_.ui().row_count(ControlId::FullResultList));
    }
}

TEST_F(SearchWorkerTest, FillsRowsInPageOrderWithRunningNumbers) {
    search("abc", "2", service_target(9));
    const int per_page = standin::Config{}.results_per_page;
    ASSERT_EQ(app_.ui().row_count(ControlId::FullResultList), 2 * per_page);
    for (int row = 0; row < 2 * per_page; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, ResultColumn::Number), std::to_string(row + 1));
        EXPECT_EQ(cell(row, ResultColumn::LinkState), "");
        // With per_page rows to a page, row r comes from page r / per_page + 1; for example, with
        // 10 rows to a page, row 13 is the fourth result of page 2.
        const int page = row / per_page + 1;
        EXPECT_EQ(cell(row, ResultColumn::Title), G("abc 资源合集 第" + std::to_string(page) + "页第" +
                                                    std::to_string(row % per_page + 1) + "个 分享"));
        // Links are stored with '&amp;' already turned into '&'.
        EXPECT_EQ(cell(row, ResultColumn::Link).find("&amp;"), std::string::npos);
        // The engine marks each link with its page, so this ties every row to the page it came
        // from.
        EXPECT_NE(cell(row, ResultColumn::Link).find("from=search&p=" + std::to_string(page)),
                  std::string::npos);
    }
    expect_end_state(2 * per_page);
}

// Inputs the user changes while the worker runs: each read of the keyword gives the next
// one ("k1", "k2", ...), and once the first page is read the page count drops to 1.
class ChangingInputs final : public SearchInputs, public ResultReceiver {
  public:
    // keyword() is const but counts its reads, which is why the counters are mutable; the first
    // call returns "k1".
    Text keyword() const override { return "k" + std::to_string(++keyword_reads); }
    int page_count() const override {
        ++page_count_reads;
        return pages.load();
    }
    void receive(ResultRow) override {}
    // Called after the first page, so any later read of the page count would give 1.
    void page_done() override { pages.store(1); }

    // Atomic because the worker thread reads it while the test thread writes it.
    std::atomic<int> pages{1};
    mutable std::atomic<int> keyword_reads{0};
    mutable std::atomic<int> page_count_reads{0};
};

TEST_F(SearchWorkerTest, KeywordIsReadForEveryPageAndThePageCountOnceTheLockIsTaken) {
    ChangingInputs inputs;
    InterruptibleLock lock;
    InterruptibleLock row_lock;
    ResultCounter counter;
    SearchReport report;
    const SearchContext context{lock, row_lock, counter, report, inputs, inputs};
    // The test holds the lock itself, so the worker must wait for its turn until the lock is
    // released below.
    ASSERT_TRUE(lock.try_acquire());
    ThreadGroup group;
    group.start([&] { search_worker(context, service_target(7)); });

    // While the worker waits for its turn it reads nothing; the page count set meanwhile counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(inputs.page_count_reads, 0);
    EXPECT_EQ(inputs.keyword_reads, 0);
    // Set while the worker is still waiting, so this is the value the worker reads, which gives
    // three pages.
    inputs.pages = 3;
    lock.release();
    group.wait_all();

    std::vector<std::pair<std::string, int>> asked;
    for (const auto& q : engine_.queries()) asked.emplace_back(q.keyword, q.page);
    // Three pages are asked for even though page_done drops the count to 1, because the count is
    // read only once while the keyword is read again for each page.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"k1", 1}, {"k2", 2}, {"k3", 3}}));
    EXPECT_EQ(inputs.page_count_reads, 1);
    EXPECT_FALSE(lock.held());
}

// Serves hand-made result blocks for the keywords 'clean' and 'count'; any other keyword gets the
// engine's ordinary page.
class OddPagesTest : public SearchWorkerTest {
  protected:
    OddPagesTest() : SearchWorkerTest(config()) {}
    static standin::Config config() {
        standin::Config config;
        config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
            // Builds one anchor carrying the preview title and link attributes that the worker
            // reads a row from.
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
                // 'count' gives 2 rows on page 1 and 3 on page 2, 5 in all.
                for (int i = 0; i < (q.page == 1 ? 2 : 3); ++i)
                    page += block("r", "http://h/" + std::to_string(q.page) + "/" + std::to_string(i));
                return page;
            }
            return std::nullopt;
        };
        return config;
    }
};

TEST_F(OddPagesTest, CleansTitlesAndRewritesShareLinks) {
    search("clean", "1", service_target(4));
    ASSERT_EQ(app_.ui().row_count(ControlId::FullResultList), 6);
    // Emphasis tags and the red markers are removed from the title, and the text between them is
    // kept.
    EXPECT_EQ(cell(0, ResultColumn::Title), "abc x");
    EXPECT_EQ(cell(0, ResultColumn::Link), "http://h/a?a=1&b=2");
    EXPECT_EQ(cell(1, ResultColumn::Title), "abc");
    // A link with both shareid and uk numbers is rewritten as a share link, with uk placed before
    // shareid.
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
    // The listener runs on each UI change and keeps the count label only when it is non-empty and
    // differs from the last one kept, so each step is listed once.
    app_.ui().set_change_listener([&] {
        app_.ui().take_changes();
        const Text label = app_.ui().text(ControlId::CountLabel);
        if (!label.empty() && (labels.empty() || labels.back() != label)) labels.push_back(label);
    });
    search("count", "2", service_target(5));
    app_.ui().set_change_listener(nullptr);
    std::vector<Text> expected;
    // One step for each of the 5 rows, 1 through 5, with no jump where page 1 ends and page 2
    // begins.
    for (int i = 1; i <= 5; ++i) expected.push_back(G("资源数：") + std::to_string(i));
    EXPECT_EQ(labels, expected);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(cell(row, ResultColumn::Number), std::to_string(row + 1));
}

class TimeOutTest : public SearchWorkerTest {
  protected:
    TimeOutTest() : SearchWorkerTest(config()) {}
    static standin::Config config() {
        standin::Config config;
        config.results_per_page = 2;
        // Page 1 never comes in time; page 2 does.
        config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
            // With the limit set to 500 ms in SetUp, this 1500 ms delay makes page 1 time out
            // while page 2 arrives in time.
            if (q.page == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return std::nullopt;
        };
        return config;
    }
    void SetUp() override {
        SearchWorkerTest::SetUp();
        // Set after the base SetUp; TearDown sets it back to 0 so the limit does not carry over
        // into later tests.
        set_omitted_time_limit_for_tests(500);
    }
    void TearDown() override { set_omitted_time_limit_for_tests(0); }
};

TEST_F(TimeOutTest, APageThatTimesOutGivesNoRowsAndTheNextPageIsStillFetched) {
    const auto report = search("abc", "2", service_target(1));
    // Both pages were asked for, so the timeout cost only its own page.
    ASSERT_EQ(engine_.queries().size(), 2u);
    EXPECT_EQ(engine_.queries()[1].page, 2);
    ASSERT_EQ(app_.ui().row_count(ControlId::FullResultList), 2);
    // Numbering starts at 1 even though page 1 gave no rows.
    EXPECT_EQ(cell(0, ResultColumn::Number), "1");
    EXPECT_NE(cell(0, ResultColumn::Title).find(G("第2页")), std::string::npos);
    expect_end_state(2);
    ASSERT_EQ(report->targets().size(), 1u);
    // The timeout is counted in the report and also shown in the count label's tooltip.
    EXPECT_EQ(report->targets()[0].timeouts, 1);
    EXPECT_NE(app_.ui().tooltip(ControlId::CountLabel).find(G("超时 1 次")), std::string::npos);
}

}  // namespace
}  // namespace tolvani
