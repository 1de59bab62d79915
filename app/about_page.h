#pragma once
#include <filesystem>

namespace tolvani {

// The about page that ships with the program: beside the program (a build tree), or in
// the documentation folder it is installed with (<prefix>/share/doc/tolvani/). Empty when
// neither holds it.
std::filesystem::path about_page_path();
std::filesystem::path about_page_path(const std::filesystem::path& program_folder);

}  // namespace tolvani
