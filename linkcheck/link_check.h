#pragma once
// The window's link checks: marking rows of the shown list by what their pages say, and
// removing the rows found gone.

#include <optional>

#include "core/app.h"
#include "linkcheck/link_state.h"

namespace tolvani {

// How many links the window's checks fetch at once (never more than two on one host).
inline constexpr int kWindowCheckJobs = 8;

// Menu handlers: each starts a run of its own (in app.jobs(), so the stop control ends it)
// and returns at once.
void check_current_link(App& app);  // "验证地址"
void check_all_links(App& app);     // "全部验证"
void remove_dead_links(App& app);   // "清理无效"

// The same runs on the calling thread (their other checking threads on app.threads());
// jobs is how many links are fetched at once.
void check_current_link_now(App& app, int jobs = kWindowCheckJobs);
void check_all_links_now(App& app, int jobs = kWindowCheckJobs);
void remove_dead_links_now(App& app);

// The first link of the full list and its page, as the probe fetched it.
struct ProbedLink {
    Text link;
    FetchedLink page;
};

// Probes the first link of the full list: its page decides the code page of every check
// (LinkPageUtf8); a page that declares neither brings up a warning on this thread only.
// Gives the page, so that a check judges it as that link's page instead of fetching it
// again; nullopt when the fetch was stopped or the window is closing.
std::optional<ProbedLink> probe_link_encoding(App& app);

}  // namespace tolvani
