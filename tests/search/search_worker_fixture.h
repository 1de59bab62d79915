#pragma once
// The search worker tests' fixture: the stand-in engine on 127.0.0.1 as the search host.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app.h"
#include "search/search_command.h"
#include "settings/service_table.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"

namespace tolvani {

class SearchWorkerTest : public ::testing::Test {
  protected:
    // The default constructor delegates with a default engine config; derived fixtures pass their
    // own config to the explicit constructor.
    SearchWorkerTest() : SearchWorkerTest(standin::Config{}) {}
    explicit SearchWorkerTest(standin::Config config) : engine_(std::move(config)) {}

    void SetUp() override {
        port_ = engine_.start();
        ASSERT_GT(port_, 0);
        host_.emplace(port_);
        app_.fill_service_table();
    }

    std::shared_ptr<const SearchReport> search(std::string_view keyword, std::string_view pages,
                                               const SearchTarget& target) {
        app_.ui().set_text(ControlId::KeywordBox, keyword);
        app_.ui().set_text(ControlId::PageCountBox, pages);
        return search_in_window(app_, target);
    }

    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& q : engine_.queries()) out.push_back(q.target);
        return out;
    }

    Text cell(int row, ResultColumn column) const {
        return app_.ui().cell_text(ControlId::FullResultList, row, column);
    }

    // Ends filter controls off and a count label that a finished worker must restore.
    void dirty_end_state() {
        app_.ui().set_disabled(ControlId::FilterBox, true);
        app_.ui().set_visible(ControlId::FilterButton, false);
        app_.ui().set_text(ControlId::CountLabel, "");
    }

    void expect_end_state(int rows) {
        EXPECT_EQ(app_.ui().text(ControlId::CountLabel), test::G("资源数：") + std::to_string(rows));
        EXPECT_FALSE(app_.ui().disabled(ControlId::FilterBox));
        EXPECT_TRUE(app_.ui().visible(ControlId::FilterButton));
        EXPECT_FALSE(app_.search_lock().held());
    }

    standin::Engine engine_;
    int port_ = 0;
    std::optional<test::SearchHostOverride> host_;
    test::RecordingDesktop desktop_;
    App app_{&desktop_};

    // Every recorded target starts with this string, followed by the site, '+', the escaped
    // keyword and the fixed tail.
    std::string prefix() const { return "/web?num=100&query=site%3A"; }
};

}  // namespace tolvani
