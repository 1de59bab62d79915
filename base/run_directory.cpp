#include "base/run_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace tolvani {

namespace {

std::filesystem::path environment_path(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path home_directory() {
    std::filesystem::path home = environment_path("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return {};
}

bool writable_directory(const std::filesystem::path& folder) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::filesystem::path program_directory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path user_data_directory() {
    std::filesystem::path base = environment_path("XDG_DATA_HOME");
    // Relative values are to be ignored, as the base-directory rules say.
    if (base.empty() || base.is_relative()) {
        const std::filesystem::path home = home_directory();
        base = home.empty() ? std::filesystem::temp_directory_path() : home / ".local" / "share";
    }
    const std::filesystem::path folder = base / "tolvani";
    std::error_code ec;
    // Private to its owner when made here (it holds the cookies), as browsers keep theirs;
    // a folder the user already has keeps the permissions the user gave it.
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return folder;
}

std::filesystem::path run_directory() {
    std::filesystem::path chosen = environment_path("TOLVANI_RUN_DIR");
    if (!chosen.empty()) {
        // A relative override is resolved once, against the folder the program started in,
        // so that it names the same folder after enter_run_directory().
        static std::mutex mutex;
        static std::filesystem::path resolved_from, resolved;
        std::error_code ec;
        {
            std::lock_guard lock(mutex);
            if (chosen != resolved_from) {
                std::filesystem::path full = std::filesystem::absolute(chosen, ec);
                resolved_from = chosen;
                resolved = ec ? chosen : full;
            }
            chosen = resolved;
        }
        std::filesystem::create_directories(chosen, ec);
        return chosen;
    }
    const std::filesystem::path own = program_directory();
    // An installed program's folder is not the user's: settings and exports go to the
    // user's data folder instead of being lost.
    return writable_directory(own) ? own : user_data_directory();
}

void enter_run_directory() {
    std::error_code ec;
    std::filesystem::current_path(run_directory(), ec);
}

}  // namespace tolvani
