// The search command: which workers it starts, with which parameters, in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "search/search_command.h"
#include "state/app_state.h"
#include "state/service_table.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"

namespace tolvani {
namespace {

using test::G;

class SearchCommandTest : public ::testing::Test {
  protected:
    SearchCommandTest() { fill_service_table(app_.ServiceTable); }

    // Starts the search with workers that only record their parameter and the state
    // they were started in.
    std::vector<Text> run(std::string_view keyword) {
        app_.ui.set_text(ControlId::KeywordBox, keyword);
        start_search(app_, [this](App& app, Text parameter) {
            std::lock_guard lock(mutex_);
            seen_.push_back({parameter, app.ResultCounter.load(), app.ui.disabled(ControlId::FilterBox),
                             app.ui.visible(ControlId::FilterButton)});
        });
        app_.threads.wait_all();
        std::vector<Text> parameters;
        for (const auto& s : seen_) parameters.push_back(s.parameter);
        std::sort(parameters.begin(), parameters.end());
        return parameters;
    }

    struct Seen {
        Text parameter;
        int counter;
        bool filter_disabled;
        bool filter_button_visible;
    };
    test::RecordingDesktop desktop_;
    App app_{&desktop_};
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

TEST_F(SearchCommandTest, EmptyKeywordIsRefusedAfterTheListIsEmptied) {
    app_.ui.insert_row(ControlId::FullResultList);
    app_.ui.set_visible(ControlId::FullResultList, false);
    app_.ui.set_visible(ControlId::FilteredResultList, true);
    app_.ui.set_checked(ControlId::BaiduBox, true);
    app_.ResultCounter = 7;
    EXPECT_TRUE(run("").empty());
    ASSERT_EQ(desktop_.messages().size(), 1u);
    EXPECT_EQ(desktop_.messages()[0].text, G("请输入关键字！"));
    EXPECT_EQ(desktop_.messages()[0].caption, G("信息："));
    EXPECT_EQ(app_.ui.row_count(ControlId::FullResultList), 0);
    EXPECT_TRUE(app_.ui.visible(ControlId::FullResultList));
    EXPECT_FALSE(app_.ui.visible(ControlId::FilteredResultList));
    EXPECT_EQ(app_.ResultCounter, 7);
    EXPECT_FALSE(app_.ui.disabled(ControlId::FilterBox));
}

TEST_F(SearchCommandTest, BlankKeywordIsSearched) {
    app_.ui.set_checked(ControlId::BaiduBox, true);
    EXPECT_EQ(run(" "), std::vector<Text>{"1.N.*"});
    EXPECT_TRUE(desktop_.messages().empty());
}

TEST_F(SearchCommandTest, TickedServicesGetWorkersRecordedInTheirSlots) {
    app_.ui.set_checked(ControlId::BaiduBox, true);
    app_.ui.set_checked(ControlId::GooddiskBox, true);
    app_.ResultCounter = 9;
    EXPECT_EQ(run("abc"), (std::vector<Text>{"1.N.*", "22.N.*"}));
    EXPECT_TRUE(app_.WorkerThreads[1].valid());
    EXPECT_TRUE(app_.WorkerThreads[22].valid());
    for (int i = 2; i <= 21; ++i) EXPECT_FALSE(app_.WorkerThreads[i].valid()) << i;
    for (const auto& s : seen_) {
        EXPECT_EQ(s.counter, 0);
        EXPECT_TRUE(s.filter_disabled);
        EXPECT_FALSE(s.filter_button_visible);
    }
}

TEST_F(SearchCommandTest, ExtraSitesAreSplitAtSemicolons) {
    struct Case {
        const char* sites;
        std::vector<Text> parameters;
    };
    const Case cases[] = {
        {"alpha;beta", {"24.N.*alpha", "25.N.*beta"}},
        {"a;;b", {"24.N.*a", "25.N.*", "26.N.*b"}},
        {"a;b;", {"24.N.*a", "25.N.*b"}},
        {" a ;b", {"24.N.* a ", "25.N.*b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sites);
        seen_.clear();
        app_.OtherSites = c.sites;
        app_.ui.set_checked(ControlId::OtherSitesBox, true);
        EXPECT_EQ(run("abc"), c.parameters);
        for (int i = 1; i <= 22; ++i) EXPECT_FALSE(app_.WorkerThreads[i].valid());
    }
}

TEST_F(SearchCommandTest, ServicesAndExtraSitesTogether) {
    app_.OtherSites = "x;y";
    app_.ui.set_checked(ControlId::OtherSitesBox, true);
    app_.ui.set_checked(ControlId::GooddiskBox, true);
    app_.ui.set_checked(ControlId::HuaweiBox, true);
    app_.ui.set_checked(ControlId::Box115, true);
    EXPECT_EQ(run("abc"), (std::vector<Text>{"12.N.*", "2.N.*", "22.N.*", "24.N.*x", "25.N.*y"}));
    EXPECT_TRUE(app_.WorkerThreads[2].valid());
    EXPECT_TRUE(app_.WorkerThreads[12].valid());
    EXPECT_TRUE(app_.WorkerThreads[22].valid());
}

TEST_F(SearchCommandTest, SelectAllServicesTicksAndUnticksEveryBox) {
    app_.ui.set_checked(ControlId::AllServicesBox, true);
    select_all_services(app_);
    for (int i = 1; i <= 22; ++i) EXPECT_TRUE(app_.ui.checked(service_check_box(i))) << i;
    EXPECT_TRUE(app_.ui.checked(ControlId::OtherSitesBox));
    EXPECT_TRUE(desktop_.loaded_windows().empty());

    app_.ui.set_checked(ControlId::AllServicesBox, false);
    select_all_services(app_);
    for (int i = 1; i <= 22; ++i) EXPECT_FALSE(app_.ui.checked(service_check_box(i))) << i;
    EXPECT_FALSE(app_.ui.checked(ControlId::OtherSitesBox));
}

}  // namespace
}  // namespace tolvani
