#pragma once
#include <filesystem>

namespace tolvani {

// The folder where the program keeps its settings and exports: the program's own folder
// when it is writable, otherwise a per-user data folder ($XDG_DATA_HOME/tolvani or
// ~/.local/share/tolvani), created on demand. TOLVANI_RUN_DIR overrides both.
std::filesystem::path run_directory();

// Makes run_directory() the current directory; called once at start-up.
void enter_run_directory();

// The folder the running program was started from; empty when it cannot be told.
std::filesystem::path program_directory();

// The per-user data folder, created on demand.
std::filesystem::path user_data_directory();

}  // namespace tolvani
