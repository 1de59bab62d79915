#include "settings/settings_file.h"

#include "base/files.h"
#include "base/run_directory.h"

namespace tolvani {

std::filesystem::path settings_file_path() { return run_directory() / std::string(kSettingsFileName); }

Text load_other_sites() { return bytes_to_text(read_file(settings_file_path())); }

}  // namespace tolvani
