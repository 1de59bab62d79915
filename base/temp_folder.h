#pragma once
// The program's temporary files: one folder a process, private to the user, so that what a
// killed run leaves behind is found and removed by the next start.

#include <filesystem>
#include <string>
#include <string_view>

namespace tolvani {

// This process's mark, "<pid>-<start time>": no two processes running at once share one,
// and a later process given the same pid has another start time.
std::string process_mark();

// Whether the process a mark names still runs; true when that cannot be told, so that
// nothing of a live process is ever removed.
bool process_runs(std::string_view mark);

// Where the folders of the program's processes live: $XDG_RUNTIME_DIR/tolvani, or
// $XDG_CACHE_HOME/tolvani/tmp (~/.cache/tolvani/tmp) where no runtime folder is set.
std::filesystem::path temp_folders_root();

// <root>/<process mark>, made with mode 0700 on the first call (the root too); empty when it
// cannot be made, or when the root is not a folder of this user's alone.
std::filesystem::path private_temp_folder();

// Removes the folders of processes that no longer run: what killed runs left behind.
void remove_leftover_temp_folders();

// Removes this process's folder with whatever it holds, at the end of the process.
void remove_private_temp_folder();

}  // namespace tolvani
