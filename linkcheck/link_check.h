#pragma once
// The window's link checks: marking rows of the shown list by what their pages say, and
// removing the rows found gone.

#include "state/app_state.h"

namespace tolvani {

// Menu handlers: each starts its own thread and returns at once.
void check_current_link(App& app);  // "验证地址"
void check_all_links(App& app);     // "全部验证"
void remove_dead_links(App& app);   // "清理无效"

// The bodies of those threads, run on the calling thread.
void check_current_link_now(App& app);
void check_all_links_now(App& app);
void remove_dead_links_now(App& app);

// Probes the first link of the full list: its page decides the code page of every check
// (LinkPageUtf8); a page that declares neither brings up a warning on this thread only.
void probe_link_encoding(App& app);

}  // namespace tolvani
