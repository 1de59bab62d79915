// Closing is immediate, whatever the network does: the real programs are closed while an
// exchange waits on a name lookup that never ends (a preloaded getaddrinfo blocks for the
// name), and each must be gone at once, with the cookies kept and the settings intact.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A bound on hanging, not a speed: before, the exit waited for the lookup (ten minutes
// here). Instrumented builds check every allocation on the way out, so they get longer.
#ifdef TOLVANI_SANITIZED
constexpr auto kGoneWithin = 5s;
#else
constexpr auto kGoneWithin = 1s;
#endif
constexpr auto kStartLimit = 60s;  // the program's start and its first lookup
constexpr auto kEndLimit = 15s;    // then it is killed: the test fails rather than hangs

constexpr const char* kHangingHost = "engine.hangs.test";
constexpr const char* kKeptCookie = "shared.example\tFALSE\t/\tFALSE\t4102444800\tkept\tyes";
constexpr const char* kExpiredCookie = "shared.example\tFALSE\t/\tFALSE\t1000\told\tno";
constexpr const char* kSettings = "a.example;b.example";

// One run's folders: the run directory (settings), the user's data (cookies) and the marks
// the preloaded libraries leave.
class ClosingRun {
  public:
    ClosingRun() {
        fs::create_directories(data_.path() / "tolvani");
        EXPECT_TRUE(write_file(settings(), kSettings));
        EXPECT_TRUE(write_file(cookies(), std::string("# Netscape HTTP Cookie File\n") + kKeptCookie + "\n" +
                                              kExpiredCookie + "\n"));
    }

    std::vector<std::string> environment(bool window) const {
        std::string asan = "verify_asan_link_order=0";  // the preloaded library comes first
        if (const char* given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
        return {
            "TOLVANI_RUN_DIR=" + run_.path().string(),
            "XDG_DATA_HOME=" + data_.path().string(),
            "XDG_CONFIG_HOME=" + data_.path().string(),  // the window's memory, never the user's
            "QT_QPA_PLATFORM=offscreen",
            "TOLVANI_SEARCH_HOST=" + std::string(kHangingHost),
            "TOLVANI_HANG_HOST=" + std::string(kHangingHost),
            "TOLVANI_HANG_MARK=" + lookup_mark().string(),
            "TOLVANI_DRIVER_CLOSE_WHEN=" + lookup_mark().string(),
            "TOLVANI_DRIVER_CLOSED_AT=" + closed_at_file().string(),
            "ASAN_OPTIONS=" + asan,
            std::string("LD_PRELOAD=") + TOLVANI_HANG_RESOLVER + (window ? " " TOLVANI_WINDOW_DRIVER : "")};
    }

    bool wait_for_lookup() const {
        const auto until = Clock::now() + kStartLimit;
        while (!fs::exists(lookup_mark()) && Clock::now() < until) std::this_thread::sleep_for(2ms);
        return fs::exists(lookup_mark());
    }

    // When the window was closed, on this machine's steady clock; nullopt when it was not.
    std::optional<Clock::time_point> closed_at() const {
        const std::string text = read_file(closed_at_file());
        if (text.empty()) return std::nullopt;
        return Clock::time_point(std::chrono::nanoseconds(std::stoll(text)));
    }

    // The cookie file was written at the end: the expired cookie is gone, the other kept.
    void expect_cookies_kept() const {
        const std::string written = read_file(cookies());
        EXPECT_TRUE(written.starts_with("# Netscape HTTP Cookie File\n# Written by Tolvani")) << written;
        EXPECT_NE(written.find(kKeptCookie), std::string::npos) << written;
        EXPECT_EQ(written.find("\told\t"), std::string::npos) << written;
        EXPECT_EQ(read_file(settings()), kSettings);
    }

  private:
    fs::path settings() const { return run_.path() / "_url_.txt"; }
    fs::path cookies() const { return data_.path() / "tolvani" / "cookies.txt"; }
    fs::path lookup_mark() const { return run_.path() / "lookup-began"; }
    fs::path closed_at_file() const { return run_.path() / "closed-at"; }

    test::TempDir run_;
    test::TempDir data_;
};

bool whole_lines(const std::string& text) { return text.empty() || text.back() == '\n'; }

TEST(Closing, WindowClosedDuringAHangingLookupIsGoneAtOnce) {
    ClosingRun run;
    test::StartedProgram program(TOLVANI_GUI_PROGRAM, {}, run.environment(true));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(run.wait_for_lookup()) << "no search reached the name lookup";
    Clock::time_point ended;
    const test::ProgramRun result = program.wait(kEndLimit, &ended);
    const std::optional<Clock::time_point> closed = run.closed_at();
    ASSERT_TRUE(closed.has_value()) << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_LT(ended - *closed, kGoneWithin);
    run.expect_cookies_kept();
}

TEST(Closing, CtrlCDuringAHangingLookupEndsTheSearchAtOnce) {
    ClosingRun run;
    test::StartedProgram program(TOLVANI_CLI_PROGRAM, {"search", "电影", "--all"}, run.environment(false));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(run.wait_for_lookup());
    const Clock::time_point interrupted = Clock::now();
    ASSERT_TRUE(program.signal(SIGINT));
    Clock::time_point ended;
    const test::ProgramRun result = program.wait(kEndLimit, &ended);
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_LT(ended - interrupted, kGoneWithin);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(whole_lines(result.err)) << result.err;
    run.expect_cookies_kept();
}

// What was printed before Ctrl+C stays, whole: the first link is checked, the second
// hangs in its lookup.
TEST(Closing, CtrlCDuringAHangingCheckKeepsWhatWasPrinted) {
    httplib::Server server;
    server.set_keep_alive_max_count(1);
    server.Get("/alive", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><head><meta charset=\"utf-8\"><title>分享文件</title></head></html>",
                      "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string alive = "http://127.0.0.1:" + std::to_string(port) + "/alive";

    ClosingRun run;
    test::StartedProgram program(
        TOLVANI_CLI_PROGRAM, {"check", "--jobs", "1", alive, "http://" + std::string(kHangingHost) + "/s/1"},
        run.environment(false));
    EXPECT_TRUE(program.started());
    EXPECT_TRUE(run.wait_for_lookup());
    const Clock::time_point interrupted = Clock::now();
    EXPECT_TRUE(program.signal(SIGINT));
    Clock::time_point ended;
    const test::ProgramRun result = program.wait(kEndLimit, &ended);
    server.stop();
    serving.join();
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_LT(ended - interrupted, kGoneWithin);
    EXPECT_EQ(result.out, "1\t" + alive + "\tok\n");
    run.expect_cookies_kept();
}

}  // namespace
}  // namespace tolvani
