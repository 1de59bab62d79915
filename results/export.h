#pragma once
#include <filesystem>

namespace tolvani {

struct App;

// "<run directory>/<keyword>_导出.txt", the keyword made safe as a file name.
std::filesystem::path export_path(const App& app);
void export_results(App& app);  // menu item "全部导出"
void select_in_file_manager(App& app, const std::filesystem::path& path);

}  // namespace tolvani
