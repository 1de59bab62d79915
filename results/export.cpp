#include "results/export.h"
// PLACEHOLDER: replaced by the real implementation.
namespace tolvani {
std::filesystem::path export_path(const App&) { return {}; }
void export_results(App&) {}
void select_in_file_manager(App&, const std::filesystem::path&) {}
}  // namespace tolvani
