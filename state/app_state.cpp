#include "state/app_state.h"

#include "state/main_window_layout.h"

namespace tolvani {

App::App(DesktopServices* desktop) : ui(desktop) {
    apply_initial_control_state(ui);
    ServiceTable.fill(ControlId::Count);
}

}  // namespace tolvani
