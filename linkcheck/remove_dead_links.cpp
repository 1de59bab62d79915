#include "linkcheck/link_check.h"
// Dropping the rows already found gone from the shown list.

#include "base/threads.h"
#include "window/result_lists.h"

namespace tolvani {

void remove_dead_links_now(App& app) {
    const ControlId list = shown_list(app.ui());
    const int count = app.ui().row_count(list);
    const std::string_view gone = link_state_text(LinkState::Gone);
    for (int row = 0; row < count; ++row) {
        if (stop_requested() || app.ui().closing()) return;
        // The row that moves up into place is examined again, so a run of gone rows goes
        // completely; past the end the cell reads "" and the loop moves on. The other rows
        // keep their numbers.
        while (app.ui().cell_text(list, row, ResultColumn::LinkState) == gone) app.ui().delete_row(list, row);
    }
}

}  // namespace tolvani
