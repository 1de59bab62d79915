/*
 * Construction sets the controls' initial state and fills ServiceTable with ControlId::Count.
 * Destruction begins closing the UI before joining threads.
 */
#include "app/app_state.h"

#include "app/main_window_layout.h"

namespace tolvani {

App::App(DesktopServices* desktop) : ui(desktop) {
    apply_initial_control_state(ui);
    ServiceTable.fill(ControlId::Count);
}

App::~App() {
    ui.begin_closing();
    threads.stop_and_join();
}

}  // namespace tolvani
