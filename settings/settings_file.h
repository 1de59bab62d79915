#pragma once
#include <filesystem>

#include "base/text.h"

namespace tolvani {

// The extra-sites settings file, beside the program (in the run directory).
inline constexpr std::string_view kSettingsFileName = "_url_.txt";
std::filesystem::path settings_file_path();

// The extra sites kept in the settings file: its bytes up to the first zero byte; ""
// when the file is missing or unreadable.
Text load_other_sites();

}  // namespace tolvani
