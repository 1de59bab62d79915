#include "base/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace tolvani {

namespace {

std::filesystem::path absolute_environment_path(const char* name) {
    const char* value = std::getenv(name);
    const std::filesystem::path path = value ? value : "";
    return path.is_absolute() ? path : std::filesystem::path();
}

// The start time of process pid, in clock ticks after boot (/proc/<pid>/stat, field 22);
// empty when the process does not exist or /proc cannot tell.
std::string start_time_of(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream contents;
    contents << stat.rdbuf();
    const std::string text = contents.str();
    // The command's name, field 2, is in brackets and may hold blanks and brackets itself.
    const std::size_t end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) return {};
    std::istringstream fields(text.substr(end_of_name + 1));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22) return field;
    return {};
}

// A folder made by this user, for this user alone: never a link someone else put there.
bool private_folder(const std::filesystem::path& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

std::mutex g_mutex;
std::filesystem::path g_folder;  // this process's, once made

}  // namespace

std::string process_mark() {
    const long pid = static_cast<long>(::getpid());
    return std::to_string(pid) + "-" + start_time_of(pid);
}

bool process_runs(std::string_view mark) {
    const std::size_t dash = mark.find('-');
    long pid = 0;
    const auto [end, ec] = std::from_chars(mark.data(), mark.data() + mark.size(), pid);
    if (ec != std::errc() || dash == std::string_view::npos || end != mark.data() + dash || pid <= 0)
        return true;  // not a mark of ours: left alone
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const std::string started = start_time_of(pid);
    // A process running under that pid now, started at another time, is another process.
    return started.empty() || started == mark.substr(dash + 1);
}

std::filesystem::path temp_folders_root() {
    const std::filesystem::path runtime = absolute_environment_path("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return runtime / "tolvani";
    std::filesystem::path cache = absolute_environment_path("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::filesystem::path home = absolute_environment_path("HOME");
        cache = home.empty() ? std::filesystem::temp_directory_path() : home / ".cache";
    }
    return cache / "tolvani" / "tmp";
}

std::filesystem::path private_temp_folder() {
    std::lock_guard lock(g_mutex);
    if (!g_folder.empty()) return g_folder;
    const std::filesystem::path root = temp_folders_root();
    std::error_code ec;
    std::filesystem::create_directories(root.parent_path(), ec);
    const std::filesystem::path mine = root / process_mark();
    if (private_folder(root) && private_folder(mine)) g_folder = mine;
    return g_folder;
}

void remove_leftover_temp_folders() {
    std::error_code ec;
    const std::filesystem::path root = temp_folders_root();
    struct stat info {};
    if (::lstat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) && !entry.is_symlink(ec) && !process_runs(name))
            std::filesystem::remove_all(entry.path(), ec);
    }
}

void remove_private_temp_folder() {
    std::lock_guard lock(g_mutex);
    if (g_folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    g_folder.clear();
}

}  // namespace tolvani
