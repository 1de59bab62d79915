/*
 * Builds the path of the extra-sites file in the run directory and loads that file's text into the
 * app's OtherSites.
 */
#include "app/settings_file.h"

#include "app/app_state.h"
#include "runtime/files.h"
#include "runtime/run_directory.h"

namespace tolvani {

std::filesystem::path settings_file_path() { return run_directory() / std::string(kSettingsFileName); }

void load_other_sites(App& app) { app.OtherSites = bytes_to_text(read_file(settings_file_path())); }

}  // namespace tolvani
