#pragma once
// Checking whether result links still lead to a live page, and removing dead rows.

#include "runtime/text.h"

namespace tolvani {

struct App;

// Menu handlers: each starts its own thread and returns at once.
void check_current_link(App& app);  // "验证地址"
void check_all_links(App& app);     // "全部验证"
void remove_dead_links(App& app);   // "清理无效"

// The bodies of those threads, run on the calling thread.
void check_current_link_now(App& app);
void check_all_links_now(App& app);
void remove_dead_links_now(App& app);

void probe_link_encoding(App& app);
Text link_state(App& app, std::string_view url);  // "1" alive, "2" gone

}  // namespace tolvani
