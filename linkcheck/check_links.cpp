#include "linkcheck/link_check.h"
// Marking rows of the shown list "1" (alive) or "2" (gone) by the titles of their pages.

#include "app/app_state.h"
#include "results/result_commands.h"
#include "runtime/threads.h"

namespace tolvani {

namespace {

constexpr int kLinkColumn = 2;
constexpr int kStateColumn = 3;

// Once the window closes a check writes nothing more: a fetch cut short by the stop would
// otherwise read as a live page.
bool must_stop(const App& app) { return stop_requested() || app.ui.closing(); }

}  // namespace

void check_current_link_now(App& app) {
    probe_link_encoding(app);
    if (must_stop(app)) return;
    const ControlId list = shown_list(app);
    // The mark goes to the row that was current now, even if the selection moves meanwhile.
    const int row = app.ui.current_selection(list);
    if (row < 0) return;
    const Text state = link_state(app, app.ui.cell_text(list, row, kLinkColumn));
    if (must_stop(app)) return;
    app.ui.set_cell_text(list, row, kStateColumn, state);
}

void check_all_links_now(App& app) {
    probe_link_encoding(app);
    if (must_stop(app)) return;
    const ControlId list = shown_list(app);
    const int count = app.ui.row_count(list);
    for (int row = 0; row < count; ++row) {
        if (must_stop(app)) return;
        const Text state = link_state(app, app.ui.cell_text(list, row, kLinkColumn));
        if (must_stop(app)) return;
        // Rows are addressed by index: past the end of a list that shrank meanwhile, this does nothing.
        app.ui.set_cell_text(list, row, kStateColumn, state);
    }
}

}  // namespace tolvani
