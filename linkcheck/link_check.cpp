#include "linkcheck/link_check.h"
// The menu handlers: each command runs on a thread of its own so the window stays usable
// while pages load. The App outlives the threads: its ThreadGroup joins them first.

#include "state/app_state.h"

namespace tolvani {

void check_current_link(App& app) {
    app.threads.start([&app] { check_current_link_now(app); });
}

void check_all_links(App& app) {
    app.threads.start([&app] { check_all_links_now(app); });
}

void remove_dead_links(App& app) {
    app.threads.start([&app] { remove_dead_links_now(app); });
}

}  // namespace tolvani
