#include "linkcheck/link_check.h"
// PLACEHOLDER: replaced by the real implementation.
namespace tolvani {
void check_current_link(App&) {}
void check_all_links(App&) {}
void remove_dead_links(App&) {}
void check_current_link_now(App&) {}
void check_all_links_now(App&) {}
void remove_dead_links_now(App&) {}
void probe_link_encoding(App&) {}
Text link_state(App&, std::string_view) { return "1"; }
}  // namespace tolvani
