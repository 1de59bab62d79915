#pragma once
// An App with a recording desktop and its own run directory, for the result commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "core/app.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/temp_dir.h"

namespace tolvani::test {

class ResultsTest : public ::testing::Test {
  protected:
    ResultsTest() { setenv("TOLVANI_RUN_DIR", run_dir.path().c_str(), 1); }
    ~ResultsTest() override { unsetenv("TOLVANI_RUN_DIR"); }

    // Appends a row to a result list as the search worker or the filter would.
    void add_row(ControlId list, std::string_view title, std::string_view link, std::string_view state = "") {
        const int row = app.ui().insert_row(list);
        app.ui().set_cell_text(list, row, ResultColumn::Number, std::to_string(row + 1));
        app.ui().set_cell_text(list, row, ResultColumn::Title, title);
        app.ui().set_cell_text(list, row, ResultColumn::Link, link);
        app.ui().set_cell_text(list, row, ResultColumn::LinkState, state);
    }

    void show_filtered_view() {
        app.ui().set_visible(ControlId::FullResultList, false);
        app.ui().set_visible(ControlId::FilteredResultList, true);
    }

    TempDir run_dir;
    RecordingDesktop desktop;
    App app{&desktop};
};

}  // namespace tolvani::test
