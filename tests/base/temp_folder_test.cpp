// The program's temporary folders: private, one a process, and a killed run's removed.
#include "base/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace tolvani {
namespace {

namespace fs = std::filesystem;

fs::perms permissions(const fs::path& path) {
    return fs::symlink_status(path).permissions() & fs::perms::all;
}

// The mark of a process that has ended.
std::string ended_process_mark() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return std::to_string(child) + "-1";
}

TEST(TempFolder, MarksTellLiveProcessesFromEndedOnes) {
    EXPECT_TRUE(process_runs(process_mark()));
    EXPECT_FALSE(process_runs(ended_process_mark()));
    // This process's pid with another start time: a process before it under the same pid.
    const std::string mark = process_mark();
    EXPECT_FALSE(process_runs(mark.substr(0, mark.find('-')) + "-1"));
    for (const char* foreign : {"", "x-1", "12", "-1", "0-5"}) EXPECT_TRUE(process_runs(foreign)) << foreign;
}

// Run in a child process, whose environment and private folder are its own: the folder is
// made private under $XDG_RUNTIME_DIR, else the cache folder; leftovers of ended processes
// go, a live one's and foreign names stay.
TEST(TempFolder, APrivateFolderAProcessAndLeftoversRemoved) {
    test::TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        const fs::path root = dir.path() / "tolvani";
        const fs::path mine = private_temp_folder();
        bool ok = mine == root / process_mark() && permissions(root) == fs::perms::owner_all &&
                  permissions(mine) == fs::perms::owner_all;
        const fs::path dead = root / ended_process_mark(), odd = root / "notes";
        for (const fs::path& p : {dead, odd}) fs::create_directories(p / "inside");
        remove_leftover_temp_folders();
        ok = ok && !fs::exists(dead) && fs::exists(odd) && fs::exists(mine);
        remove_private_temp_folder();
        ok = ok && !fs::exists(mine);

        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
        ok = ok && private_temp_folder().parent_path() == dir.path() / "cache" / "tolvani" / "tmp";
        ::_exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A root that another user made, or that is a link, is not used.
TEST(TempFolder, ARootThatIsALinkIsNotUsed) {
    test::TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        fs::create_directory(dir.path() / "elsewhere");
        fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "tolvani");
        const bool ok = private_temp_folder().empty() && fs::is_empty(dir.path() / "elsewhere");
        ::_exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tolvani
