#pragma once
#include <filesystem>

#include "window/control_services.h"

namespace tolvani {

// "<run directory>/<keyword>_导出.txt", the keyword made safe as a file name.
std::filesystem::path export_path(const ControlServices& ui);
// The GBK text file of both lists: each row's title, six spaces, its link and two line
// breaks; "筛选后：" and two line breaks between the lists.
Bytes export_text(const ControlServices& ui);
void export_results(ControlServices& ui);  // menu item "全部导出"
void select_in_file_manager(ControlServices& ui, const std::filesystem::path& path);

}  // namespace tolvani
