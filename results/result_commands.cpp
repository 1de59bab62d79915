#include "results/result_commands.h"
// PLACEHOLDER: replaced by the real implementation.
#include "app/app_state.h"
namespace tolvani {
ControlId shown_list(const App& app) {
    return app.ui.visible(ControlId::超级列表框1) ? ControlId::超级列表框1 : ControlId::超级列表框2;
}
void filter_results(App&) {}
void show_full_list(App&) {}
void open_current_link(App&, ControlId) {}
void copy_current_link(App&) {}
void copy_current_title(App&) {}
void show_result_menu(App& app) { app.ui.popup_menu(); }
void show_about(App&) {}
}  // namespace tolvani
