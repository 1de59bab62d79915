#include "state/control_services.h"

#include <gtest/gtest.h>

namespace tolvani {
namespace {

// The user clicks a row as the window shows it, while another thread has already deleted
// or added rows the window has not shown yet: the selection is the row clicked, not
// whatever row now stands at the clicked index.
TEST(SelectionFromView, IsTheRowClickedWhileOtherThreadsChangeTheList) {
    constexpr ControlId kList = ControlId::FullResultList;
    ControlServices ui;
    for (int i = 0; i < 5; ++i)
        ui.append_row(kList, {std::to_string(i), "t", "link " + std::to_string(i), "", ""});
    ui.take_changes();  // the window now shows rows 0..4

    const auto clicked = [&](int view_row) {
        ui.set_selection_from_view(kList, view_row);
        const int row = ui.current_selection(kList);
        return row < 0 ? Text("(none)") : ui.cell_text(kList, row, ResultColumn::Link);
    };
    EXPECT_EQ(clicked(3), "link 3");  // nothing changed meanwhile

    ui.delete_row(kList, 0);  // not shown yet
    ui.delete_row(kList, 1);  // "link 2"
    ui.append_row(kList, {"5", "t", "link 5", "", ""});
    EXPECT_EQ(clicked(3), "link 3");
    EXPECT_EQ(clicked(4), "link 4");
    EXPECT_EQ(clicked(0), "(none)");  // deleted: nothing is selected
    EXPECT_EQ(clicked(2), "(none)");

    ui.take_changes();  // the window caught up: its rows are the store's again
    EXPECT_EQ(clicked(3), "link 5");

    ui.delete_all_rows(kList);
    ui.append_row(kList, {"1", "t", "new", "", ""});
    EXPECT_EQ(clicked(0), "(none)");  // the row clicked was cleared away
}

}  // namespace
}  // namespace tolvani
