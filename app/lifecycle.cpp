#include "app/lifecycle.h"

#include <chrono>

#include "base/memory_policy.h"
#include "search/search_command.h"
#include "settings/settings_file.h"
#include "web/cookie_file.h"
#include "web/exchange_threads.h"

namespace tolvani {

namespace {

// Part of the one second within which a closed program must be gone.
constexpr std::chrono::milliseconds kExchangeGrace{250};

}  // namespace

void start_up() {
    keep_freed_memory_for_reuse();
    load_cookie_file(cookie_file_path());
}

void shut_down(ThreadGroup& threads) {
    threads.stop_and_join();
    // Exchanges their callers gave up on end within moments once stopped; one that stays
    // blocked in the network (a name server that never answers) is left behind rather than
    // keeping the process from ending.
    end_exchange_threads(kExchangeGrace);
    save_cookie_file(cookie_file_path());
}

void on_main_window_created(App& app) {
    app.set_other_sites(load_other_sites());
    app.fill_service_table();
}

void stop_all_work(App& app) {
    stop_search(app);
    app.jobs().stop_all();
    update_stop_button(app);
}

void on_main_window_destroyed(App& app) {
    app.ui().begin_closing();
    shut_down(app.threads());
}

}  // namespace tolvani
