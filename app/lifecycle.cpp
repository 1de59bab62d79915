#include "app/lifecycle.h"

#include "base/memory_policy.h"
#include "state/settings_file.h"
#include "web/cookie_file.h"

namespace tolvani {

void start_up() {
    keep_freed_memory_for_reuse();
    load_cookie_file(cookie_file_path());
}

void shut_down(ThreadGroup& threads) {
    threads.stop_and_join();
    save_cookie_file(cookie_file_path());
}

void on_main_window_created(App& app) {
    app.OtherSites = load_other_sites();
    fill_service_table(app.ServiceTable);
}

void on_main_window_destroyed(App& app) {
    app.ui.begin_closing();
    shut_down(app.threads);
}

}  // namespace tolvani
