// The search command: which workers it starts, with which parameters, in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "core/app.h"
#include "search/search_command.h"
#include "settings/service_table.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"

namespace tolvani {
namespace {

using test::G;

// A target written as the worker parameters of old were: the index, ".N.*", then the
// site; compact to compare, and the index and host are what a target is.
Text parameter_text(const SearchTarget& target) {
    // Builds the compact form from the index then ".N.*", so service 1 gives "1.N.*" and extra
    // site 24 with host "alpha" gives "24.N.*alpha"; a service's host is never appended, so an
    // extra site with an empty host looks like a service ("25.N.*").
    Text text = std::to_string(target.index) + ".N.*";
    if (target.kind == SearchTarget::Kind::ExtraSite) text += target.host;
    return text;
}

class SearchCommandTest : public ::testing::Test {
  protected:
    // Every test starts with the service table filled, so the service indices and hosts that the
    // search uses exist before any box is ticked.
    SearchCommandTest() { app_.fill_service_table(); }

    // Starts the search with workers that only record their parameter and the state
    // they were started in.
    std::vector<Text> run(std::string_view keyword) {
        // The keyword goes into the box first, because start_search reads it from there and not
        // from an argument.
        app_.ui().set_text(ControlId::KeywordBox, keyword);
        // The recording routine may run on several worker threads at once, so every push into
        // seen_ takes the mutex.
        start_search(app_, [this](App& app, const SearchTarget& target) {
            std::lock_guard lock(mutex_);
            // Records the UI state each worker sees when it runs, so tests can check that the
            // search set up the buttons before starting workers.
            seen_.push_back({parameter_text(target), app.ui().disabled(ControlId::StopButton),
                             app.ui().disabled(ControlId::FilterBox),
                             app.ui().visible(ControlId::FilterButton)});
        });
        // Waiting for every worker before reading seen_ keeps the read from racing the workers'
        // pushes and ensures each started worker is counted.
        app_.threads().wait_all();
        std::vector<Text> parameters;
        for (const auto& s : seen_) parameters.push_back(s.parameter);
        // Sorted as text, so start order is not checked here and "12.N.*" comes before "2.N.*".
        std::sort(parameters.begin(), parameters.end());
        return parameters;
    }

    struct Seen {
        Text parameter;
        bool stop_disabled;
        bool filter_disabled;
        bool filter_button_visible;
    };
    test::RecordingDesktop desktop_;
    // Declared after desktop_ and so built after it, since members are built in declaration order;
    // swapping the two would hand App the address of an unbuilt desktop.
    App app_{&desktop_};
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

TEST_F(SearchCommandTest, EmptyKeywordIsRefusedAfterTheListIsEmptied) {
    app_.ui().insert_row(ControlId::FullResultList);
    app_.ui().set_visible(ControlId::FullResultList, false);
    app_.ui().set_visible(ControlId::FilteredResultList, true);
    app_.ui().set_checked(ControlId::BaiduBox, true);
    EXPECT_TRUE(run("").empty());
    ASSERT_EQ(desktop_.messages().size(), 1u);
    EXPECT_EQ(desktop_.messages()[0].text, G("请输入关键字！"));
    EXPECT_EQ(desktop_.messages()[0].caption, G("信息："));
    EXPECT_EQ(app_.ui().row_count(ControlId::FullResultList), 0);
    EXPECT_TRUE(app_.ui().visible(ControlId::FullResultList));
    EXPECT_FALSE(app_.ui().visible(ControlId::FilteredResultList));
    EXPECT_FALSE(app_.ui().disabled(ControlId::FilterBox));
    // Stop stays disabled because no worker was started, yet the list was still cleared and
    // switched back first.
    EXPECT_TRUE(app_.ui().disabled(ControlId::StopButton));  // nothing was started
}

TEST_F(SearchCommandTest, BlankKeywordIsSearched) {
    app_.ui().set_checked(ControlId::BaiduBox, true);
    // A single space is not empty, so only the empty keyword is refused.
    EXPECT_EQ(run(" "), std::vector<Text>{"1.N.*"});
    EXPECT_TRUE(desktop_.messages().empty());
}

TEST_F(SearchCommandTest, TickedServicesGetWorkersRecordedInTheirSlots) {
    app_.ui().set_checked(ControlId::BaiduBox, true);
    app_.ui().set_checked(ControlId::GooddiskBox, true);
    EXPECT_EQ(run("abc"), (std::vector<Text>{"1.N.*", "22.N.*"}));
    EXPECT_TRUE(app_.worker_thread(1).valid());
    EXPECT_TRUE(app_.worker_thread(22).valid());
    for (int i = 2; i <= 21; ++i) EXPECT_FALSE(app_.worker_thread(i).valid()) << i;
    for (const auto& s : seen_) {
        EXPECT_FALSE(s.stop_disabled);  // the search can be stopped while it runs
        EXPECT_TRUE(s.filter_disabled);
        EXPECT_FALSE(s.filter_button_visible);
    }
}

// Extra sites take indices from 24: an empty piece between two semicolons still takes an index, a
// trailing semicolon adds none, and spaces around a site are kept.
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
        app_.set_other_sites(c.sites);
        app_.ui().set_checked(ControlId::OtherSitesBox, true);
        EXPECT_EQ(run("abc"), c.parameters);
        // Only the extra sites box is ticked, so no service slot from 1 to 22 gets a worker.
        for (int i = 1; i <= 22; ++i) EXPECT_FALSE(app_.worker_thread(i).valid());
    }
}

TEST_F(SearchCommandTest, ServicesAndExtraSitesTogether) {
    app_.set_other_sites("x;y");
    app_.ui().set_checked(ControlId::OtherSitesBox, true);
    app_.ui().set_checked(ControlId::GooddiskBox, true);
    app_.ui().set_checked(ControlId::HuaweiBox, true);
    app_.ui().set_checked(ControlId::Box115, true);
    // Text order again: "12" sorts before "2", and "22" before "24".
    EXPECT_EQ(run("abc"), (std::vector<Text>{"12.N.*", "2.N.*", "22.N.*", "24.N.*x", "25.N.*y"}));
    EXPECT_TRUE(app_.worker_thread(2).valid());
    EXPECT_TRUE(app_.worker_thread(12).valid());
    EXPECT_TRUE(app_.worker_thread(22).valid());
}

// Each worker thread runs its own copy of the routine, made on the thread that starts it
// before the worker's thread exists. Numbering the copies as they are made gives the order
// the workers were started in, whatever order their threads then run in.
class NumberedRoutine final {
  public:
    struct Shared {
        std::mutex mutex;
        int copies = 0;
        std::vector<std::pair<int, Text>> runs;  // (copy number, parameter)
    };
    explicit NumberedRoutine(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    // The new number comes from the shared counter, so only copies are numbered and the first
    // object stays 0; this relies on shared_ being declared, and so set, before number_.
    NumberedRoutine(const NumberedRoutine& other) : shared_(other.shared_), number_(++shared_->copies) {}
    NumberedRoutine& operator=(const NumberedRoutine&) = delete;

    // Workers call this concurrently, so the shared list is guarded by its mutex.
    void operator()(App&, const SearchTarget& target) const {
        std::lock_guard lock(shared_->mutex);
        shared_->runs.emplace_back(number_, parameter_text(target));
    }

  private:
    std::shared_ptr<Shared> shared_;
    int number_ = 0;
};

TEST_F(SearchCommandTest, ServicesStartInNumberOrderThenTheExtraSites) {
    app_.set_other_sites("x;y");
    app_.ui().set_checked(ControlId::OtherSitesBox, true);
    for (ControlId box :
         {ControlId::Box115, ControlId::HuaweiBox, ControlId::GooddiskBox, ControlId::WeiyunBox})
        app_.ui().set_checked(box, true);
    app_.ui().set_text(ControlId::KeywordBox, "abc");
    auto shared = std::make_shared<NumberedRoutine::Shared>();
    start_search(app_, NumberedRoutine(shared));
    app_.threads().wait_all();

    // Pairs sort by copy number first, which turns the runs into the order the workers were
    // started in.
    std::sort(shared->runs.begin(), shared->runs.end());
    std::vector<Text> started;
    for (std::size_t i = 0; i < shared->runs.size(); ++i) {
        if (i > 0) {
            // Strictly increasing numbers mean no two workers ran the same copy.
            EXPECT_LT(shared->runs[i - 1].first, shared->runs[i].first);  // one copy per worker
        }
        started.push_back(shared->runs[i].second);
    }
    // The boxes were ticked in another order, yet services start by their number (2, 5, 12, 22)
    // and the extra sites (24, 25) come last.
    EXPECT_EQ(started, (std::vector<Text>{"2.N.*", "5.N.*", "12.N.*", "22.N.*", "24.N.*x", "25.N.*y"}));
}

TEST(SearchTargets, ServicesAndSitesCarryTheirHostAndCaption) {
    const SearchTarget baidu = service_target(1);
    EXPECT_EQ(baidu.kind, SearchTarget::Kind::Service);
    EXPECT_EQ(baidu.host, service_host(1));
    EXPECT_EQ(baidu.caption, G("百度网盘"));
    // The empty middle piece still takes index 25, with an empty host, and a site's caption is its
    // host.
    const std::vector<SearchTarget> sites = extra_site_targets("a.example;;" + G("网盘.cn"));
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(sites[0].kind, SearchTarget::Kind::ExtraSite);
    EXPECT_EQ(sites[0].index, 24);
    EXPECT_EQ(sites[1].index, 25);
    EXPECT_EQ(sites[1].host, "");
    EXPECT_EQ(sites[2].host, G("网盘.cn"));
    EXPECT_EQ(sites[2].caption, sites[2].host);
    EXPECT_EQ(service_target(23).host, "");  // outside the table: no host
}

// Every box takes the ticked state of AllServicesBox, whatever state it was in before.
TEST_F(SearchCommandTest, SelectAllServicesTicksAndUnticksEveryBox) {
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        // Boxes start as a mix, every third ticked, and OtherSitesBox starts opposite to
        // AllServicesBox, so each box is seen to change from either state.
        for (int i = 1; i <= 22; ++i) app_.ui().set_checked(service_check_box(i), i % 3 == 0);
        app_.ui().set_checked(ControlId::OtherSitesBox, !ticked);
        app_.ui().set_checked(ControlId::AllServicesBox, ticked);
        select_all_services(app_);
        for (int i = 1; i <= 22; ++i) EXPECT_EQ(app_.ui().checked(service_check_box(i)), ticked) << i;
        EXPECT_EQ(app_.ui().checked(ControlId::OtherSitesBox), ticked);
        EXPECT_EQ(app_.ui().checked(ControlId::AllServicesBox), ticked);
    }
}

}  // namespace
}  // namespace tolvani
