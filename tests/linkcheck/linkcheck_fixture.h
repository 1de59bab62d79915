#pragma once
// An App with a recording desktop and a local page server, for the link checks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

#include "core/app.h"
#include "linkcheck/link_check.h"
#include "tests/linkcheck/page_server.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"

namespace tolvani::test {

// Waits, up to a generous safety limit, until done() holds.
inline bool wait_until(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A page in UTF-8 or, with gbk_page, in GBK; body is written in UTF-8 here.
inline std::string page_bytes(std::string_view body, bool gbk_page) {
    return gbk_page ? G(body) : std::string(body);
}

class LinkCheckTest : public ::testing::Test {
  protected:
    // Appends a result row as the search worker or the filter would.
    void add_row(ControlId list, std::string_view link, std::string_view state = "") {
        const int row = app.ui().insert_row(list);
        app.ui().set_cell_text(list, row, ResultColumn::Number, std::to_string(row + 1));
        app.ui().set_cell_text(list, row, ResultColumn::Title, "title");
        app.ui().set_cell_text(list, row, ResultColumn::Link, link);
        app.ui().set_cell_text(list, row, ResultColumn::LinkState, state);
    }

    void show_filtered_view() {
        app.ui().set_visible(ControlId::FullResultList, false);
        app.ui().set_visible(ControlId::FilteredResultList, true);
    }

    std::vector<Text> column(ControlId list, ResultColumn column) const {
        std::vector<Text> out;
        for (const ResultRow& row : app.ui().rows(list)) out.push_back(row.cell(column));
        return out;
    }

    bool wait_for_threads() {
        return wait_until([&] { return app.threads().running_count() == 0; });
    }

    PageServer server;  // declared first: it outlives the App and its threads
    RecordingDesktop desktop;
    App app{&desktop};
};

}  // namespace tolvani::test
