#pragma once
#include <filesystem>

#include "window/control_services.h"

namespace tolvani {

// "<run directory>/<keyword>_导出.txt", the keyword made safe as a file name.
std::filesystem::path export_path(const ControlServices& ui);
void export_results(ControlServices& ui);  // menu item "全部导出"
void select_in_file_manager(ControlServices& ui, const std::filesystem::path& path);

}  // namespace tolvani
