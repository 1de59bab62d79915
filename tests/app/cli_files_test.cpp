// tolvani-cli and what it writes: its output, checked to the last write (status 5 when it
// fails); its cookie file, whole or not at all; its temporary folder, gone after a kill
// at the next start. The built program is run against servers started here.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "base/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/standin/standin_engine.h"

namespace tolvani {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A share page that sets a persistent cookie, answered after delay.
class SharePages final {
  public:
    explicit SharePages(std::chrono::milliseconds delay = 0ms) {
        http_.set_keep_alive_max_count(1);
        http_.Get(".*", [delay](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(delay);
            response.set_header("Set-Cookie", "seen=1; expires=Wed, 01 Jan 2031 00:00:00 GMT; path=/");
            response.set_content("<html><head><meta charset=\"utf-8\"><title>ok</title></head></html>",
                                 "text/html");
        });
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~SharePages() {
        http_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/s/1"; }

  private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

class CliFilesTest : public ::testing::Test {
  protected:
    fs::path runtime() const { return dir_.path() / "run"; }
    fs::path cookies() const { return dir_.path() / "data" / "tolvani" / "cookies.txt"; }
    std::vector<std::string> environment(int search_port = 0) const {
        return {"XDG_RUNTIME_DIR=" + runtime().string(), "XDG_DATA_HOME=" + (dir_.path() / "data").string(),
                "TOLVANI_SEARCH_HOST=127.0.0.1:" + std::to_string(search_port), "LC_ALL=C.UTF-8",
                "LANGUAGE="};
    }
    // Runs the shell script, in which "$0" stands for tolvani-cli.
    test::ProgramRun run_shell(const std::string& script, int search_port = 0) const {
        return test::run_program("/bin/sh", {"-c", script, TOLVANI_CLI_PROGRAM}, environment(search_port));
    }
    // The words quoted for the shell.
    static std::string quoted(const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& word : words) text += " '" + word + "'";
        return text;
    }

    void SetUp() override { fs::create_directories(runtime()); }

    test::TempDir dir_;
};

// Both commands, with standard output and then standard error on a full device.
TEST_F(CliFilesTest, AFailedWriteOfItsOutputEndsWithStatusFive) {
    standin::Engine engine;
    const int port = engine.start();
    ASSERT_GT(port, 0);
    SharePages pages;
    const std::vector<std::vector<std::string>> commands = {{"search", "abc", "--pages", "1"},
                                                            {"check", pages.url()}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const test::ProgramRun fine = run_shell("exec \"$0\"" + quoted(command) + " > /dev/null", port);
        EXPECT_EQ(fine.status, 0) << fine.err;

        const test::ProgramRun out_full = run_shell("exec \"$0\"" + quoted(command) + " > /dev/full", port);
        EXPECT_EQ(out_full.status, 5) << out_full.err;
        EXPECT_NE(
            out_full.err.find("tolvani-cli: could not write to standard output: No space left on device"),
            std::string::npos)
            << out_full.err;

        // Its progress cannot be written: it stops there, whatever its rows would have been.
        EXPECT_EQ(run_shell("exec \"$0\"" + quoted(command) + " 2> /dev/full", port).status, 5);
    }
    const test::ProgramRun help = run_shell("exec \"$0\" --help > /dev/full");
    EXPECT_EQ(help.status, 5);
}

// A kill leaves the run's folder behind; the next start removes it, and a normal run
// leaves nothing.
TEST_F(CliFilesTest, AKilledRunsTemporaryFolderIsRemovedAtTheNextStart) {
    SharePages slow(10s);
    test::StartedProgram killed(TOLVANI_CLI_PROGRAM, {"check", slow.url()}, environment());
    ASSERT_TRUE(killed.started());
    const fs::path root = runtime() / "tolvani";
    const auto folders = [&root] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root, ec)) found.push_back(entry.path());
        return found;
    };
    for (auto until = std::chrono::steady_clock::now() + 10s;
         folders().empty() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(folders().size(), 1u);
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folders()[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_TRUE(killed.signal(SIGKILL));
    killed.wait(5s);
    ASSERT_EQ(folders().size(), 1u);  // what the kill left

    const test::ProgramRun next = test::run_program(TOLVANI_CLI_PROGRAM, {"--version"}, environment());
    EXPECT_EQ(next.status, 0);
    EXPECT_TRUE(folders().empty());
}

// The cookies a run received are kept whole, privately; a save that fails leaves the old
// file byte for byte and ends with status 5; a file that was not taken whole is kept aside.
TEST_F(CliFilesTest, TheCookieFileIsWrittenWholeOrTheRunFails) {
    SharePages pages;
    const std::string old = "# Netscape HTTP Cookie File\nold.example\tFALSE\t/\tFALSE\t1900000000\told\t1\n";
    fs::create_directories(cookies().parent_path());
    ASSERT_TRUE(write_file(cookies(), old));

    // Files may not grow past 0 bytes: the save fails as on a full disk. Standard error
    // reaches the test through a pipe, which the limit does not bind.
    const std::string fifo = (dir_.path() / "err").string();
    const test::ProgramRun refused = run_shell(
        "trap '' XFSZ; mkfifo " + fifo + "; cat " + fifo + " >&2 & (ulimit -f 0; exec \"$0\"" +
        quoted({"check", pages.url()}) + " > /dev/null 2> " + fifo + "); status=$?; wait; exit $status");
    EXPECT_EQ(refused.status, 5) << refused.err;
    EXPECT_NE(refused.err.find("could not keep the cookies in " + cookies().string()), std::string::npos)
        << refused.err;
    EXPECT_EQ(read_file(cookies()), old);
    for (const auto& entry : fs::directory_iterator(cookies().parent_path()))
        EXPECT_EQ(entry.path(), cookies());  // no temporary left beside it

    const test::ProgramRun kept =
        test::run_program(TOLVANI_CLI_PROGRAM, {"check", pages.url()}, environment());
    EXPECT_EQ(kept.status, 0) << kept.err;
    const Bytes saved = read_file(cookies());
    EXPECT_NE(saved.find("\told\t1"), std::string::npos);
    EXPECT_NE(saved.find("\tseen\t1"), std::string::npos);
    EXPECT_EQ(fs::status(cookies()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const std::string damaged = saved + "not a cookie line\n";
    ASSERT_TRUE(write_file(cookies(), damaged));
    const test::ProgramRun told =
        test::run_program(TOLVANI_CLI_PROGRAM, {"check", pages.url()}, environment());
    EXPECT_EQ(told.status, 0);
    EXPECT_NE(told.err.find("holds lines that are not cookies"), std::string::npos) << told.err;
    EXPECT_EQ(read_file(kept_aside_path(cookies())), damaged);
    EXPECT_EQ(read_file(cookies()), saved);
}

}  // namespace
}  // namespace tolvani
