#include "results/other_sites.h"
// PLACEHOLDER: replaced by the real implementation.
namespace tolvani {
void open_other_sites_window(App&) {}
void on_other_sites_window_created(App&) {}
void save_other_sites(App&) {}
}  // namespace tolvani
