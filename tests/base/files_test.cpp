/*
 * Exercises the file helpers and the run-directory lookup on a POSIX system. Files are written,
 * read, replaced through a temporary that is renamed over the target, and set aside as a .bak
 * copy. The tests check that each failure leaves the old bytes and no stray entries behind, and
 * that FileStatus names the fault. Failures are forced with a file-size limit, a filled tmpfs
 * where one can be mounted, read-only folders where permissions bind the user, and folders or
 * FIFOs where a file is expected. The run-directory tests steer the lookup through
 * TOLVANI_RUN_DIR, XDG_DATA_HOME and HOME, which ScopedEnv restores at scope end.
 */
#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/run_directory.h"
#include "base/temp_folder.h"
#include "tests/support/file_faults.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string kOld = "old contents\n";
// Fifteen bytes from a fourteen-character literal: the copy takes the literal's closing zero too,
// so the contents hold a zero byte inside and one at the end, besides two non-ASCII bytes.
const std::string kNew = std::string("new\0contents\xD5\xE6", 15);

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A folder this process cannot create files in; root ignores permissions, so such tests
// are skipped there (the file-size limit below covers failure for every user).
bool make_read_only(const fs::path& folder) {
    ::chmod(folder.c_str(), 0555);
    // chmod alone proves nothing for root, so the result is whether access now actually denies
    // writing.
    return ::access(folder.c_str(), W_OK) != 0;
}

using test::FileSizeLimit;

TEST(Files, WriteThenReadGivesTheSameBytes) {
    TempDir dir;
    const fs::path file = dir.path() / "a.txt";
    EXPECT_EQ(read_file(file), "");  // missing
    ASSERT_TRUE(write_file(file, kOld + kOld));
    ASSERT_TRUE(write_file(file, kNew));  // truncates
    EXPECT_EQ(read_file(file), kNew);
    ASSERT_TRUE(write_file(file, ""));
    EXPECT_EQ(read_file(file), "");
    EXPECT_EQ(read_file(dir.path()), "");  // a folder has no contents
}

TEST(Files, WriteFailuresAreReported) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.path() / "plain", kOld));
    EXPECT_FALSE(write_file(dir.path() / "missing" / "a.txt", kNew));
    EXPECT_FALSE(write_file(dir.path() / "plain" / "a.txt", kNew));  // parent is a file
    EXPECT_FALSE(write_file(dir.path(), kNew));
    {
        // A 4-byte limit makes the 100000-byte write fail; the block ends the limit before the
        // next step.
        FileSizeLimit limit(4);
        EXPECT_FALSE(write_file(dir.path() / "big", std::string(100000, 'x')));
    }
}

TEST(Files, ReadOnlyFolderMakesWriteFail) {
    TempDir dir;
    const fs::path folder = dir.path() / "locked";
    fs::create_directory(folder);
    ASSERT_TRUE(write_file(folder / "a.txt", kOld));
    if (!make_read_only(folder)) GTEST_SKIP() << "permissions do not bind this user";
    EXPECT_FALSE(write_file(folder / "b.txt", kNew));
    EXPECT_FALSE(replace_file_atomically(folder / "a.txt", kNew));
    EXPECT_EQ(read_file(folder / "a.txt"), kOld);
    // Only a.txt remains: the failed replacement left no temporary in the folder.
    EXPECT_EQ(entries_in(folder), 1u);
    ::chmod(folder.c_str(), 0755);
}

TEST(Files, AtomicReplaceSwapsContentsAndKeepsPermissions) {
    TempDir dir;
    const fs::path file = dir.path() / "_url_.txt";
    ASSERT_TRUE(replace_file_atomically(file, kOld));  // creates a missing file
    EXPECT_EQ(read_file(file), kOld);
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(replace_file_atomically(file, kNew));
    EXPECT_EQ(read_file(file), kNew);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mode set before the replace survives it, so the new file takes the old file's
    // permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries_in(dir.path()), 1u);  // no temporary left behind
}

TEST(Files, FailedAtomicReplaceLeavesTheOldFile) {
    TempDir dir;
    const fs::path file = dir.path() / "_url_.txt";
    ASSERT_TRUE(write_file(file, kOld));
    {
        // One byte more than the old contents, too small for the 100000-byte temporary, so the
        // replace fails before any rename.
        FileSizeLimit limit(kOld.size() + 1);
        EXPECT_FALSE(replace_file_atomically(file, std::string(100000, 'x')));
    }
    EXPECT_EQ(read_file(file), kOld);
    EXPECT_EQ(entries_in(dir.path()), 1u);

    fs::create_directory(dir.path() / "sub");
    ASSERT_TRUE(write_file(dir.path() / "sub" / "inner", kOld));
    EXPECT_FALSE(replace_file_atomically(dir.path() / "sub", kNew));  // cannot replace a folder
    EXPECT_EQ(read_file(dir.path() / "sub" / "inner"), kOld);
    // Two entries, sub and _url_.txt: the failed replace over a folder added nothing.
    EXPECT_EQ(entries_in(dir.path()), 2u);
    EXPECT_FALSE(replace_file_atomically(dir.path() / "missing" / "a", kNew));
}

// Each way a replacement can fail: the old file stays byte for byte, nothing is left
// beside it, and the failure says what went wrong.
TEST(Files, AFailedReplacementSaysWhyAndLeavesTheOldFile) {
    struct Case {
        const char* name;
        FileFault fault;
    };
    for (const Case& c : {Case{"full disk", FileFault::DiskFull}, Case{"size limit", FileFault::TooLarge},
                          Case{"folder in its place", FileFault::NotAFile},
                          Case{"read-only folder", FileFault::NotPermitted}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::optional<test::FullDisk> disk;
        // The tmpfs is made only for the full-disk case; if it cannot be mounted the case is
        // skipped with a note instead of failing.
        if (c.fault == FileFault::DiskFull && !disk.emplace().mounted()) {
            std::fprintf(stderr, "note: no tmpfs could be mounted here; a full disk is not tried\n");
            continue;
        }
        const fs::path folder = disk ? disk->path() : dir.path();
        // Where permissions do not bind, as for root, a read-only folder cannot force a failure,
        // so that case is skipped.
        if (c.fault == FileFault::NotPermitted && !test::permissions_bind()) continue;  // root
        const fs::path file = folder / "kept.txt";
        // For a folder in the way, the replacement targets taken, made a folder below, while
        // kept.txt is still written so its bytes can be checked unchanged.
        const fs::path written = c.fault == FileFault::NotAFile ? folder / "taken" : file;
        ASSERT_TRUE(write_file(file, kOld));
        if (c.fault == FileFault::NotAFile) fs::create_directory(written);
        if (disk) disk->fill();
        if (c.fault == FileFault::NotPermitted) ::chmod(folder.c_str(), 0555);
        FileStatus status;
        {
            std::optional<FileSizeLimit> limit;
            // The limit equals the old size, so the 100000-byte write exceeds it; the limit ends
            // with the block, before any check.
            if (c.fault == FileFault::TooLarge) limit.emplace(kOld.size());
            status = replace_file_atomically(written, std::string(100000, 'n'));
        }
        ::chmod(folder.c_str(), 0755);
        // Permissions are restored just above, before these checks, so the folder can be listed
        // and later removed; the status must then name the fault, a system error and a reason.
        EXPECT_EQ(status.fault, c.fault);
        EXPECT_NE(status.system_error, 0);
        EXPECT_FALSE(status.reason().empty());
        EXPECT_EQ(read_file(file), kOld);
        // Only the kept file, the target and the tmpfs filler may remain; any other entry would be
        // a temporary left behind.
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(entry.path() == file || entry.path() == written ||
                        entry.path().filename() == ".filler")
                << entry.path();
    }
}

TEST(Files, CheckedReadTellsMissingFromUnreadable) {
    TempDir dir;
    const fs::path plain = dir.path() / "plain", fifo = dir.path() / "fifo", big = dir.path() / "big";
    ASSERT_TRUE(write_file(plain, kNew));
    ASSERT_TRUE(write_file(big, std::string(101, 'b')));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        bool exists;
        FileFault fault;
        std::string bytes;
    };
    for (const Case& c :
         {Case{plain, true, FileFault::None, kNew}, Case{dir.path() / "none", false, FileFault::None, ""},
          Case{dir.path(), true, FileFault::NotAFile, ""}, Case{fifo, true, FileFault::NotAFile, ""},
          Case{big, true, FileFault::TooLarge, ""}}) {
        // With a limit of 100 bytes the 101-byte file is TooLarge; the folder and the FIFO exist
        // but are NotAFile, and a missing path has no fault, only exists false.
        const FileRead read = read_file_checked(c.path, 100);
        EXPECT_EQ(read.exists, c.exists) << c.path;
        EXPECT_EQ(read.status.fault, c.fault) << c.path;
        EXPECT_EQ(read.bytes, c.bytes) << c.path;
    }
}

TEST(Files, KeptAsideReplacesAnOlderCopyButNoFolder) {
    TempDir dir;
    const fs::path file = dir.path() / "_url_.txt";
    ASSERT_TRUE(write_file(file, kOld));
    // kept_aside_path adds .bak, as the read below shows; the older copy already there is
    // overwritten.
    ASSERT_TRUE(write_file(kept_aside_path(file), "older"));
    ASSERT_TRUE(keep_aside(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(dir.path() / "_url_.txt.bak"), kOld);

    ASSERT_TRUE(write_file(file, kNew));
    fs::remove(kept_aside_path(file));
    fs::create_directories(kept_aside_path(file) / "inside");
    EXPECT_FALSE(keep_aside(file));  // the user's folder is not removed to make room
    EXPECT_EQ(read_file(file), kNew);
    EXPECT_TRUE(fs::is_directory(kept_aside_path(file) / "inside"));
}

// A writer killed between naming its temporary and renaming it leaves one behind; the next
// write of the same file removes it, and leaves a live writer's alone.
TEST(Files, TemporariesOfWritersThatNoLongerRunAreRemoved) {
    TempDir dir;
    const fs::path file = dir.path() / "cookies.txt";
    // A forked child that exits at once and is reaped leaves a process id that no longer runs.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // Temporaries are named dot, target name, writer mark and .tmp; dead carries the exited
    // child's id, live this process's mark, and other belongs to a different target.
    const fs::path dead = dir.path() / (".cookies.txt." + std::to_string(child) + "-1.0-1.tmp");
    const fs::path live = dir.path() / (".cookies.txt." + process_mark() + ".0-1.tmp");
    const fs::path other = dir.path() / (".other.txt." + std::to_string(child) + "-1.0-1.tmp");
    for (const fs::path& p : {dead, live, other}) ASSERT_TRUE(write_file(p, "left"));
    ASSERT_TRUE(replace_file_atomically(file, kNew));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));  // another file's: its own next write sees to it
    EXPECT_EQ(read_file(file), kNew);
}

// Sets or clears an environment variable for one scope.
class ScopedEnv final {
  public:
    // Saves any current value first so the destructor can put it back; a null value unsets the
    // variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // No copies, so each variable is restored once, when its one object leaves scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Kept as given, so the name must outlive the object; the tests pass string literals.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(RunDirectory, OverrideIsUsedAndCreated) {
    TempDir dir;
    const fs::path chosen = dir.path() / "run" / "here";
    // chosen does not exist yet; run_directory must create it along with its run parent.
    ScopedEnv env("TOLVANI_RUN_DIR", chosen.c_str());
    EXPECT_EQ(run_directory(), chosen);
    EXPECT_TRUE(fs::is_directory(chosen));

    const fs::path before = fs::current_path();
    enter_run_directory();
    EXPECT_EQ(fs::current_path(), fs::canonical(chosen));

    // A relative override names the same folder before and after entering it.
    fs::current_path(dir.path());
    // Set while the outer override is still live; destructors run in reverse, so chosen and then
    // the original state come back in order.
    ScopedEnv relative("TOLVANI_RUN_DIR", "rel");
    enter_run_directory();
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path() / "rel"));
    // The relative name resolves against the folder it was set in, not the one entered, so the
    // result is not rel/rel.
    EXPECT_EQ(run_directory(), fs::canonical(dir.path()) / "rel");
    // Puts the process back where it started, since the current folder is shared with every later
    // test.
    fs::current_path(before);
}

// The program's folder when it may write there, else the user's data folder. A copy of a
// small program, run from folders made here, reports what it sees.
TEST(RunDirectory, ProgramFolderWhenWritableElseUserData) {
    TempDir dir;
    ScopedEnv run("TOLVANI_RUN_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "data").c_str());
    const fs::path user_data = dir.path() / "data" / "tolvani";
    // Copies the probe program into folder and runs it from there; it prints the directory it
    // chose, followed by a newline.
    auto run_copy_in = [&](const fs::path& folder, std::vector<std::string> args) {
        fs::create_directory(folder);
        fs::copy_file(TOLVANI_RUN_DIRECTORY_PROBE, folder / "probe");
        const test::ProgramRun probe = test::run_program((folder / "probe").string(), args);
        EXPECT_EQ(probe.status, 0) << probe.err;
        return probe.out;
    };

    const fs::path writable = fs::canonical(dir.path()) / "writable";
    EXPECT_EQ(run_copy_in(writable, {}), writable.string() + "\n");
    // A writable program folder is used as is, and the user data folder is not even created.
    EXPECT_FALSE(fs::exists(user_data));

    // A program folder that is gone (as root this is the way to one it cannot write to).
    EXPECT_EQ(run_copy_in(dir.path() / "gone", {"--remove-own-folder"}), user_data.string() + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    // Falling back creates the user data folder.
    EXPECT_TRUE(fs::is_directory(user_data));

    // A read-only program folder, where permissions bind this user.
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    fs::copy_file(TOLVANI_RUN_DIRECTORY_PROBE, locked / "probe");
    // Where chmod does not bind this user, this part is left out without failing the test.
    if (make_read_only(locked)) {
        EXPECT_EQ(test::run_program((locked / "probe").string(), {}).out, user_data.string() + "\n");
    }
    ::chmod(locked.c_str(), 0755);
}

TEST(RunDirectory, UserDataFolderFollowsXdgThenHome) {
    TempDir dir;
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").c_str());
        // XDG_DATA_HOME/tolvani is used and created.
        EXPECT_EQ(user_data_directory(), dir.path() / "xdg" / "tolvani");
        EXPECT_TRUE(fs::is_directory(dir.path() / "xdg" / "tolvani"));
        // Made here: private to its owner.
        EXPECT_EQ(fs::status(dir.path() / "xdg" / "tolvani").permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
    // A relative XDG_DATA_HOME is ignored, so the folder falls back to HOME/.local/share/tolvani.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", dir.path().c_str());
    EXPECT_EQ(user_data_directory(), dir.path() / ".local" / "share" / "tolvani");
    EXPECT_TRUE(fs::is_directory(dir.path() / ".local" / "share" / "tolvani"));
}

}  // namespace
}  // namespace tolvani
