#pragma once
#include <filesystem>

#include "runtime/text.h"

namespace tolvani {

struct App;

// The extra-sites settings file, beside the program (in the run directory).
inline constexpr std::string_view kSettingsFileName = "_url_.txt";
std::filesystem::path settings_file_path();

// OtherSites := the file's bytes up to the first zero byte; "" when missing or unreadable.
void load_other_sites(App& app);

}  // namespace tolvani
