/*
 * Builds the shared state and enables the stop control only while a job is active.
 */
#include "state/app_state.h"

#include "state/main_window_layout.h"

namespace tolvani {

App::App(DesktopServices* desktop) : ui(desktop) {
    apply_initial_control_state(ui);
    ServiceTable.fill(ControlId::Count);
}

void update_stop_button(App& app) { app.ui.set_disabled(ControlId::StopButton, !app.jobs.any_active()); }

}  // namespace tolvani
