// A search as the user controls it: a new one replaces the running one, typing during a
// search changes nothing, and the stop control ends it promptly, keeping its rows.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/lifecycle.h"
#include "core/app.h"
#include "search/search_command.h"
#include "settings/service_table.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"

namespace tolvani {
namespace {

using test::G;
using namespace std::chrono_literals;

constexpr int kPerPage = 4;

class SearchLifecycleTest : public ::testing::Test {
  protected:
    explicit SearchLifecycleTest(standin::Config config = slow_engine()) : engine_(std::move(config)) {}

    static standin::Config slow_engine() {
        standin::Config config;
        config.results_per_page = kPerPage;
        config.delay_ms = 150;
        return config;
    }

    void SetUp() override {
        const int port = engine_.start();
        ASSERT_GT(port, 0);
        host_.emplace(port);
        app_.fill_service_table();
    }

    void start(const char* keyword, const char* pages, std::initializer_list<ControlId> boxes) {
        app_.ui().set_text(ControlId::KeywordBox, keyword);
        app_.ui().set_text(ControlId::PageCountBox, pages);
        for (ControlId box : boxes) app_.ui().set_checked(box, true);
        start_search(app_);
    }

    template <typename Condition>
    bool wait_until(Condition condition) {
        for (int i = 0; i < 500; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return condition();
    }

    standin::Engine engine_;
    std::optional<test::SearchHostOverride> host_;
    test::RecordingDesktop desktop_;
    App app_{&desktop_};
};

TEST_F(SearchLifecycleTest, ANewSearchStopsTheRunningOneBeforeTheListIsEmptied) {
    const auto boxes = {ControlId::BaiduBox, ControlId::HuaweiBox, ControlId::XunleiBox};
    start("first", "3", boxes);
    ASSERT_TRUE(wait_until([&] { return app_.ui().row_count(ControlId::FullResultList) > 0; }));
    // Pressed again and again while it runs: each press stops the one before.
    for (int press = 0; press < 4; ++press) start("second", "3", boxes);
    app_.threads().wait_all();

    const std::vector<ResultRow> rows = app_.ui().rows(ControlId::FullResultList);
    ASSERT_EQ(rows.size(), 3u * 3u * kPerPage);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].number, std::to_string(r + 1));
        EXPECT_NE(rows[r].title.find("second"), std::string::npos) << r;
    }
    EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel), G("搜索完成：找到 36 条"));

    // No page of the first search was asked for once the second had started, and the
    // stopped presses asked for little: at most a first page each.
    const std::vector<standin::Query> queries = engine_.queries();
    std::size_t first_second = queries.size();
    for (std::size_t i = 0; i < queries.size(); ++i)
        if (queries[i].keyword == "second") first_second = std::min(first_second, i);
    int second_queries = 0;
    for (std::size_t i = first_second; i < queries.size(); ++i) {
        EXPECT_EQ(queries[i].keyword, "second") << i;
        second_queries += queries[i].keyword == "second" ? 1 : 0;
    }
    EXPECT_LE(second_queries, 9 + 3);
}

TEST_F(SearchLifecycleTest, TypingDuringASearchChangesNothingUntilTheNextOne) {
    start("abc", "3", {ControlId::BaiduBox});
    ASSERT_TRUE(wait_until([&] { return !engine_.queries().empty(); }));
    app_.ui().set_text(ControlId::KeywordBox, "typed");
    app_.ui().set_text(ControlId::PageCountBox, "1");
    app_.threads().wait_all();
    std::vector<std::pair<std::string, int>> asked;
    for (const auto& q : engine_.queries()) asked.emplace_back(q.keyword, q.page);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"abc", 1}, {"abc", 2}, {"abc", 3}}));
}

class StalledSearchTest : public SearchLifecycleTest {
  protected:
    StalledSearchTest() : SearchLifecycleTest(stalling_engine()) {}
    // The first page comes at once; the second stalls far past the stop's second.
    static standin::Config stalling_engine() {
        standin::Config config;
        config.results_per_page = kPerPage;
        config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
            if (q.page >= 2) std::this_thread::sleep_for(2s);
            return std::nullopt;
        };
        return config;
    }
};

TEST_F(StalledSearchTest, StopEndsTheSearchWithinASecondKeepingItsRows) {
    EXPECT_TRUE(app_.ui().disabled(ControlId::StopButton));
    start("abc", "3", {ControlId::BaiduBox, ControlId::HuaweiBox});
    EXPECT_FALSE(app_.ui().disabled(ControlId::StopButton));
    ASSERT_TRUE(wait_until([&] { return engine_.queries().size() == 2; }));  // page 2 stalls
    ASSERT_TRUE(wait_until([&] { return app_.ui().row_count(ControlId::FullResultList) == kPerPage; }));
    // While it runs, the status line says where it is.
    EXPECT_TRUE(wait_until(
        [&] { return app_.ui().text(ControlId::NoticeLabel) == G("正在搜索 百度网盘 第2页 · 已找到 4"); }));

    const auto begin = std::chrono::steady_clock::now();
    stop_all_work(app_);
    EXPECT_TRUE(app_.threads().wait_all_for(1s));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);

    EXPECT_EQ(app_.ui().row_count(ControlId::FullResultList), kPerPage);
    EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel), G("已停止：搜到 百度网盘 第1页，已找到 4 条"));
    EXPECT_TRUE(app_.ui().disabled(ControlId::StopButton));
    // Neither service 1's third page nor service 2 was asked for.
    EXPECT_EQ(engine_.queries().size(), 2u);
    // Nothing of the stopped search arrives later.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(app_.ui().row_count(ControlId::FullResultList), kPerPage);
}

}  // namespace
}  // namespace tolvani
