// Each file the window writes, under each way writing can fail or the old file be unreadable:
// the old bytes stay (or are kept as name.bak), the user is told why, success is never said.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "base/files.h"
#include "commands/export.h"
#include "commands/other_sites.h"
#include "settings/settings_file.h"
#include "tests/commands/results_fixture.h"
#include "tests/support/file_faults.h"
#include "web/cookie_file.h"
#include "web/cookie_store.h"
#include "web/internet.h"

namespace tolvani::test {
namespace {

namespace fs = std::filesystem;

enum class WriteFault { FullDisk, SizeLimit, ReadOnlyFolder };

struct FaultCase {
    const char* name;
    WriteFault fault;
    const char* words;  // what the message says, after "导出失败：" or "保存失败："
};
const FaultCase kWriteFaults[] = {
    {"full disk", WriteFault::FullDisk, "磁盘已满"},
    {"size limit", WriteFault::SizeLimit, "文件太大"},
    {"read-only folder", WriteFault::ReadOnlyFolder, "没有权限"},
};

// The window's files: where each lies, how the window writes it, what it then says.
struct WrittenFile {
    const char* name;
    fs::path (*path)(const fs::path& folder);
    std::function<FileStatus(App&)> write;
    const char* heading;  // the message's, "" for a file written as the program ends
};

class FileFaultsTest : public ResultsTest {
  protected:
    FileFaultsTest() {
        desktop.on_load_window = [this](WindowId) {
            app.ui().set_text_from_view(ControlId::SitesBox, "new.example");
            save_other_sites(app.ui(), app.other_sites());
        };
    }

    std::vector<WrittenFile> files() {
        return {
            {"export", [](const fs::path& f) { return f / "k_导出.txt"; },
             [](App& a) {
                 a.ui().set_text_from_view(ControlId::KeywordBox, "k");
                 export_results(a.ui());
                 return FileStatus{};
             },
             "导出失败"},
            {"_url_.txt", [](const fs::path& f) { return f / "_url_.txt"; },
             [](App& a) {
                 a.ui().set_checked_from_view(ControlId::OtherSitesBox, true);
                 open_other_sites_window(a.ui());
                 return FileStatus{};
             },
             "保存失败"},
            {"cookies.txt", [](const fs::path& f) { return f / "cookies.txt"; },
             [](App&) {
                 internet_set_cookie("http://a.example", "new", "1; expires=Wed, 01 Jan 2031 00:00:00 GMT");
                 return save_cookie_file(run_directory_for_test() / "cookies.txt");
             },
             ""},
        };
    }

    static fs::path run_directory_for_test() { return fs::path(std::getenv("TOLVANI_RUN_DIR")); }
};

TEST_F(FileFaultsTest, AFailedWriteLeavesTheOldBytesAndSaysWhy) {
    const std::string old = "old bytes the user wants kept\n";
    for (const FaultCase& fault : kWriteFaults) {
        for (const WrittenFile& file : files()) {
            SCOPED_TRACE(std::string(fault.name) + " × " + file.name);
            std::optional<FullDisk> disk;
            if (fault.fault == WriteFault::FullDisk && !disk.emplace().mounted()) {
                std::fprintf(stderr, "note: no tmpfs could be mounted here; a full disk is not tried\n");
                continue;
            }
            if (fault.fault == WriteFault::ReadOnlyFolder && !permissions_bind()) continue;  // root
            const fs::path folder = disk ? disk->path() : run_dir.path();
            setenv("TOLVANI_RUN_DIR", folder.c_str(), 1);
            const fs::path path = file.path(folder);
            // Taken whole: a file the program could not read would be kept aside instead.
            const std::string kept = file.name == std::string("cookies.txt")
                                         ? "b.example\tFALSE\t/\tFALSE\t1900000000\told\tv\n"
                                         : old;
            ASSERT_TRUE(write_file(path, kept));
            CookieStore::instance().clear();
            const std::size_t said = desktop.messages().size(), shown = desktop.shown_files().size();
            if (disk) disk->fill();
            if (fault.fault == WriteFault::ReadOnlyFolder) ::chmod(folder.c_str(), 0555);
            FileStatus status;
            {
                std::optional<FileSizeLimit> limit;
                if (fault.fault == WriteFault::SizeLimit) limit.emplace(4);
                status = file.write(app);
            }
            ::chmod(folder.c_str(), 0755);

            EXPECT_EQ(read_file(path), kept);
            EXPECT_FALSE(fs::exists(kept_aside_path(path)));
            if (*file.heading) {
                ASSERT_EQ(desktop.messages().size(), said + 1);
                EXPECT_THAT(desktop.messages()[said].text,
                            ::testing::StartsWith(G(std::string(file.heading) + "：" + fault.words)));
                EXPECT_EQ(desktop.shown_files().size(), shown);  // no file manager for a failure
            } else {
                EXPECT_FALSE(status);
            }
            fs::remove(path);
        }
    }
    CookieStore::instance().clear();
}

}  // namespace
}  // namespace tolvani::test
