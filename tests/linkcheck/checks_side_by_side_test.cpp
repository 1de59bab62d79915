// "全部验证" and "验证地址" check links side by side, at most two on a host, each link once
// (the probe's page is its link's page), and stop as a run when told to.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "core/app.h"
#include "linkcheck/link_check.h"
#include "tests/linkcheck/hosts_server.h"
#include "tests/linkcheck/linkcheck_fixture.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"

namespace tolvani::test {
namespace {

const char* const kAlive = "<meta charset=\"utf-8\"><title>分享文件</title>";
const char* const kGone = "<meta charset=\"utf-8\"><title>百度网盘-链接不存在</title>";

class ChecksSideBySideTest : public ::testing::Test {
  protected:
    explicit ChecksSideBySideTest(std::chrono::milliseconds delay = std::chrono::milliseconds(60))
        : server(delay) {}

    void add_row(ControlId list, const std::string& link) {
        const int row = app.ui().insert_row(list);
        app.ui().set_cell_text(list, row, ResultColumn::Link, link);
    }

    std::vector<Text> marks(ControlId list = ControlId::FullResultList) const {
        std::vector<Text> out;
        for (const ResultRow& row : app.ui().rows(list)) out.push_back(row.link_state);
        return out;
    }

    bool wait_for_threads() {
        return wait_until([&] { return app.threads().running_count() == 0; });
    }

    HostsServer server;  // declared first: it outlives the App and its threads
    RecordingDesktop desktop;
    App app{&desktop};
};

// 30 rows on three hosts; every fifth page says gone, and two links are listed twice.
TEST_F(ChecksSideBySideTest, CheckAllRunsSideBySideMarksEveryRowAndFetchesEachLinkOnce) {
    std::vector<Text> expected;
    for (int i = 0; i < 30; ++i) {
        const bool gone = i % 5 == 4;
        add_row(ControlId::FullResultList,
                server.add(i % 3, "/s/" + std::to_string(i), gone ? kGone : kAlive));
        expected.push_back(gone ? "2" : "1");
    }
    add_row(ControlId::FullResultList, app.ui().cell_text(ControlId::FullResultList, 0, ResultColumn::Link));
    add_row(ControlId::FullResultList, app.ui().cell_text(ControlId::FullResultList, 9, ResultColumn::Link));
    expected.push_back(expected[0]);
    expected.push_back(expected[9]);

    std::set<Text> notices;
    check_all_links(app);
    EXPECT_FALSE(app.ui().disabled(ControlId::StopButton));
    ASSERT_TRUE(wait_until([&] {
        notices.insert(app.ui().text(ControlId::NoticeLabel));
        return app.threads().running_count() == 0;
    }));

    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(app.ui().text(ControlId::NoticeLabel), G("验证完成：存在 25，失效 7，无法验证 0"));
    // The notice counted the rows as they were marked.
    int counted_between = 0;
    for (int k = 1; k < 32; ++k)
        counted_between += static_cast<int>(notices.count(G("正在验证 ") + std::to_string(k) + "/32"));
    EXPECT_GT(counted_between, 0);
    EXPECT_TRUE(app.ui().disabled(ControlId::StopButton));
    for (int h = 0; h < HostsServer::kHosts; ++h) EXPECT_LE(server.most_on_host(h), 2) << h;
    EXPECT_GT(server.most_in_all(), 2);  // more than one host's worth at once
    const std::map<std::string, int> requests = server.requests();
    EXPECT_EQ(requests.size(), 30u);
    for (const auto& [page, times] : requests) EXPECT_EQ(times, 1) << page;  // the probe's included
}

// In the filtered view the probed link (the full list's first) is judged from the probe's
// page wherever it is listed; "验证地址" goes through the same checks.
TEST_F(ChecksSideBySideTest, TheProbedLinkIsJudgedFromTheProbesPageInEitherList) {
    const std::string probed = server.add(0, "/probe", kGone);
    add_row(ControlId::FullResultList, probed);
    add_row(ControlId::FilteredResultList, server.add(1, "/f", kAlive));
    add_row(ControlId::FilteredResultList, probed);
    app.ui().set_visible(ControlId::FullResultList, false);
    app.ui().set_visible(ControlId::FilteredResultList, true);
    check_all_links(app);
    ASSERT_TRUE(wait_for_threads());
    EXPECT_EQ(marks(ControlId::FilteredResultList), (std::vector<Text>{"1", "2"}));
    EXPECT_EQ(server.requests(), (std::map<std::string, int>{{"127.0.0.1/probe", 1}, {"127.0.0.2/f", 1}}));

    app.ui().take_changes();  // the window shows the rows the user clicks
    app.ui().set_selection_from_view(ControlId::FilteredResultList, 1);
    check_current_link(app);
    ASSERT_TRUE(wait_for_threads());
    EXPECT_EQ(marks(ControlId::FilteredResultList), (std::vector<Text>{"1", "2"}));
    EXPECT_EQ(app.ui().text(ControlId::NoticeLabel), G("验证完成：存在 0，失效 1，无法验证 0"));
    EXPECT_EQ(server.requests().at("127.0.0.1/probe"), 2);  // the second run's probe, and only it
}

// The stop control during a check whose servers stall: the run's threads end at once, the
// rows marked keep their marks, the rest stay empty, and the notice says how far it got.
TEST_F(ChecksSideBySideTest, StopEndsAStalledCheckAndKeepsWhatItMarked) {
    std::vector<Text> expected;
    for (int i = 0; i < 4; ++i) {
        add_row(ControlId::FullResultList, server.add(0, "/fast" + std::to_string(i), kAlive));
        expected.push_back("1");
    }
    for (int i = 0; i < 8; ++i) {
        add_row(ControlId::FullResultList, server.add(1 + i % 2, "/stall" + std::to_string(i), kAlive, true));
        expected.push_back("");
    }
    check_all_links(app);
    ASSERT_TRUE(wait_until([&] { return server.stalled() == 4 && marks() == expected; }));
    EXPECT_FALSE(app.ui().disabled(ControlId::StopButton));

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(app.jobs().stop_all());
    ASSERT_TRUE(wait_for_threads());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(app.ui().text(ControlId::NoticeLabel), G("验证已停止：已验证 4/12"));
    EXPECT_TRUE(app.ui().disabled(ControlId::StopButton));
    EXPECT_FALSE(app.jobs().any_active());
    EXPECT_EQ(server.stalled(), 4);  // two on each stalling host, never more
}

// "清理无效" is a run too: while it works the stop control is enabled, and after it is not.
TEST_F(ChecksSideBySideTest, RemovingDeadRowsIsARunOfItsOwn) {
    add_row(ControlId::FullResultList, "http://127.0.0.1/a");
    app.ui().set_cell_text(ControlId::FullResultList, 0, ResultColumn::LinkState, "2");
    remove_dead_links(app);
    ASSERT_TRUE(wait_for_threads());
    EXPECT_EQ(app.ui().row_count(ControlId::FullResultList), 0);
    EXPECT_FALSE(app.jobs().any_active());
    EXPECT_TRUE(app.ui().disabled(ControlId::StopButton));
}

}  // namespace
}  // namespace tolvani::test
