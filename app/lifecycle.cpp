#include "app/lifecycle.h"

#include "app/app_state.h"
#include "app/settings_file.h"
#include "search/service_table.h"
#include "web/cookie_file.h"

namespace tolvani {

void on_main_window_created(App& app) {
    load_other_sites(app);
    fill_service_table(app);
    load_cookie_file(cookie_file_path());
}

void on_main_window_destroyed(App& app) {
    app.ui.begin_closing();
    app.threads.stop_and_join();
    save_cookie_file(cookie_file_path());
}

}  // namespace tolvani
