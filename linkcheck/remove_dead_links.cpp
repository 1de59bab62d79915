#include "linkcheck/link_check.h"
// Dropping the rows already found gone ("2") from the shown list.

#include "app/app_state.h"
#include "results/result_commands.h"
#include "runtime/threads.h"

namespace tolvani {

void remove_dead_links_now(App& app) {
    constexpr int kStateColumn = 3;
    const ControlId list = shown_list(app);
    const int count = app.ui.row_count(list);
    for (int row = 0; row < count; ++row) {
        if (stop_requested() || app.ui.closing()) return;
        // The row that moves up into place is examined again, so a run of gone rows goes
        // completely; past the end the cell reads "" and the loop moves on. The other rows
        // keep their numbers.
        while (app.ui.cell_text(list, row, kStateColumn) == "2") app.ui.delete_row(list, row);
    }
}

}  // namespace tolvani
