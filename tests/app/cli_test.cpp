// tolvani-cli: its command line, and both commands against local servers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "tests/support/counting_server.h"
#include "tests/support/run_program.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"

namespace tolvani::cli {
namespace {

Options parse(std::vector<std::string> args) { return parse_options(args); }

TEST(CliOptions, UnderstandsBothCommands) {
    Options o = parse({"search", "网盘", "--service", "1,22", "--site", "a.example", "--site", "b.example",
                       "--pages", "2", "--format", "json"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.command, Command::Search);
    EXPECT_EQ(o.keyword, "网盘");
    EXPECT_EQ(o.services, (std::vector<int>{1, 22}));
    // Each service once, in number order, however the list was written.
    EXPECT_EQ(parse({"search", "a", "--service", "3,1,1", "--service", "2"}).services,
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(o.sites, (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_EQ(o.pages, 2);
    EXPECT_EQ(o.format, Format::Json);

    o = parse({"search", "abc", "--all"});
    EXPECT_EQ(o.services.size(), 22u);
    o = parse({"search", "abc"});
    EXPECT_EQ(o.services, std::vector<int>{1});
    EXPECT_EQ(o.pages, 5);
    o = parse({"search", "abc", "--site", "x.example"});
    EXPECT_TRUE(o.services.empty());

    o = parse({"check", "http://a/", "http://b/"});
    EXPECT_EQ(o.command, Command::Check);
    EXPECT_EQ(o.urls.size(), 2u);
    EXPECT_EQ(o.jobs, 4);
    EXPECT_EQ(parse({"check", "--jobs", "7", "http://a/"}).jobs, 7);
    EXPECT_EQ(parse({"--help"}).command, Command::Help);
    EXPECT_EQ(parse({"search", "--help"}).command, Command::Help);
}

TEST(CliOptions, RefusesWhatItDoesNotUnderstand) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"find", "x"},
        {"search"},
        {"search", "a", "b"},
        {"search", ""},
        {"search", "a", "--service", "0"},
        {"search", "a", "--service", "23"},
        {"search", "a", "--service", "1,,2"},
        {"search", "a", "--service"},
        {"search", "a", "--service", "1", "--all"},
        {"search", "a", "--pages", "x"},
        {"search", "a", "--pages", "-1"},
        {"search", "a", "--format", "xml"},
        {"search", "a", "--site", "a;b"},
        {"search", "a", "--bogus"},
        {"check"},
        {"check", "--all", "http://a/"},
        {"check", "--jobs", "0", "http://a/"},
        {"check", "--jobs", "65", "http://a/"},
        {"search", "a", "--jobs", "2"},
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_NE(parse(args).error, "");
    }
}

// The version printed is the one CMake's project() declares, the package's version too.
TEST(CliProgram, PrintsTheProjectVersion) {
    for (const char* option : {"--version", "-V"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(parse({option}).command, Command::Version);
        const test::ProgramRun run = test::run_program(TOLVANI_CLI_PROGRAM, {option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, std::string("tolvani-cli ") + TOLVANI_PROJECT_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
    // Only as the command: after one it is an option that command does not know.
    EXPECT_NE(parse({"search", "abc", "--version"}).error, "");
}

class CliSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        standin::Config config;
        config.results_per_page = 3;
        config.pages_per_host = 1;
        engine_ = std::make_unique<standin::Engine>(config);
        const int port = engine_->start();
        ASSERT_GT(port, 0);
        host_.emplace(port);
    }

    int run(std::vector<std::string> args) {
        out_.str("");
        err_.str("");
        return run_search(parse(std::move(args)), out_, err_);
    }

    std::unique_ptr<standin::Engine> engine_;
    std::optional<test::SearchHostOverride> host_;
    std::ostringstream out_, err_;
};

TEST_F(CliSearchTest, PrintsResultsAsTabSeparatedLines) {
    EXPECT_EQ(run({"search", "网盘", "--service", "1,2", "--pages", "2"}), 0);
    std::istringstream lines(out_.str());
    std::string line;
    std::vector<std::string> numbers;
    while (std::getline(lines, line)) {
        const auto tab1 = line.find('\t'), tab2 = line.rfind('\t');
        ASSERT_NE(tab1, tab2) << line;
        numbers.push_back(line.substr(0, tab1));
        EXPECT_NE(line.find("网盘 资源合集"), std::string::npos) << line;
        EXPECT_EQ(line.find("<em>"), std::string::npos) << line;
        EXPECT_EQ(line.find("&amp;"), std::string::npos) << line;
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_NE(out_.str().find("http://pan.baidu.com/share/link?uk="), std::string::npos);
    EXPECT_EQ(engine_->queries().size(), 4u);  // two pages for each service
}

TEST_F(CliSearchTest, PrintsJsonLinesForExtraSites) {
    EXPECT_EQ(run({"search", "a\\b", "--site", "my.example", "--pages", "1", "--format", "json"}), 0);
    std::istringstream lines(out_.str());
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("{\"summary\":", 0) == 0) {  // the last line: how the search went
            EXPECT_EQ(line,
                      "{\"summary\":{\"outcome\":\"found\",\"results\":3,\"failed\":0,\"targets\":["
                      "{\"index\":24,\"host\":\"my.example\",\"pages\":1,\"results\":3,"
                      "\"failed_pages\":0,\"reason\":\"ok\"}]}}");
            EXPECT_FALSE(std::getline(lines, line));
            break;
        }
        ++n;
        EXPECT_EQ(line.rfind("{\"number\":" + std::to_string(n) + ",\"title\":\"", 0), 0u) << line;
        EXPECT_NE(line.find("a\\\\b"), std::string::npos) << line;  // the backslash escaped
        EXPECT_NE(line.find("\"link\":\"http://my.example/file/"), std::string::npos) << line;
    }
    EXPECT_EQ(n, 3);
    ASSERT_EQ(engine_->queries().size(), 1u);
    EXPECT_EQ(engine_->queries()[0].site, "my.example");
}

// A page's rows are written together, before the page's progress line; a tab inside a
// field becomes a space.
TEST(CliSearch, RowsOfAPageComeBeforeItsProgressLine) {
    standin::Config config;
    config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
        return "<a sogou_preview_title=\"" + q.site + "\ta\tb\" sogou_preview_link=\"http://" + q.site +
               "/1\">\n<a sogou_preview_title=\"<em>two</em>\" sogou_preview_link=\"http://" + q.site +
               "/2?x&amp;y\">";
    };
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    const test::SearchHostOverride host(port);
    std::ostringstream both;  // standard output and standard error as a terminal shows them
    EXPECT_EQ(run_search(parse({"search", "abc", "--service", "1,2", "--pages", "1"}), both, both), 0);
    EXPECT_EQ(both.str(),
              "1\tpan.baidu.com a b\thttp://pan.baidu.com/1\n"
              "2\ttwo\thttp://pan.baidu.com/2?x&y\n"
              "pan.baidu.com: page 1, 2 results so far\n"
              "3\tdl.vmall.com a b\thttp://dl.vmall.com/1\n"
              "4\ttwo\thttp://dl.vmall.com/2?x&y\n"
              "dl.vmall.com: page 1, 2 results so far\n");
}

// Rows going to another place than the progress lines are written in batches, but never
// wait long for the next page: here the first page's rows are out while the second page
// is still on its way.
TEST(CliSearch, RowsApartFromTheProgressDoNotWaitForASlowNextPage) {
    // An output stream that another thread may read while the search writes to it.
    class SharedText final : public std::stringbuf {
      public:
        std::string text() {
            std::lock_guard lock(mutex_);
            return str();
        }

      protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            std::lock_guard lock(mutex_);
            return std::stringbuf::xsputn(s, n);
        }
        int_type overflow(int_type c) override {
            std::lock_guard lock(mutex_);
            return std::stringbuf::overflow(c);
        }

      private:
        std::recursive_mutex mutex_;  // xsputn calls overflow when the buffer is full
    };
    standin::Config config;
    config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
        if (q.page == 2) std::this_thread::sleep_for(std::chrono::seconds(3));
        return std::nullopt;
    };
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    const test::SearchHostOverride host(port);
    SharedText rows;
    std::ostream out(&rows);
    std::ostringstream err;
    std::thread search([&] {
        run_search(parse({"search", "abc", "--service", "1", "--pages", "2"}), out, err);
    });
    const auto lines = [&rows] {
        const std::string text = rows.text();
        return std::count(text.begin(), text.end(), '\n');
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (lines() < config.results_per_page && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lines(), config.results_per_page);  // the first page, before the second arrived
    search.join();
    EXPECT_EQ(lines(), 2 * config.results_per_page);
}

TEST_F(CliSearchTest, NothingFoundExitsWithOne) {
    EXPECT_EQ(run({"search", "abc", "--pages", "0"}), 1);
    EXPECT_EQ(out_.str(), "");
}

TEST(CliCheck, PrintsEachLinksState) {
    httplib::Server server;
    server.set_keep_alive_max_count(1);
    server.Get("/gone", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><head><meta charset=\"utf-8\"><title>啊哦，链接不存在</title></head></html>",
                      "text/html");
    });
    server.Get("/alive", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><head><meta charset=\"utf-8\"><title>分享文件</title></head></html>",
                      "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    std::ostringstream out, err;
    EXPECT_EQ(run_check(parse({"check", base + "/alive", base + "/gone", base + "/nothing"}), out, err), 1);
    EXPECT_EQ(out.str(),
              "1\t" + base + "/alive\tok\n2\t" + base + "/gone\ttitle\n2\t" + base + "/nothing\thttp-404\n");

    out.str("");
    EXPECT_EQ(run_check(parse({"check", "--format", "json", base + "/alive"}), out, err), 0);
    EXPECT_EQ(out.str(),
              "{\"url\":\"" + base + "/alive\",\"state\":\"1\",\"reason\":\"ok\",\"status\":200}\n");

    // Nothing gone, but one link could not be checked: 3.
    out.str("");
    EXPECT_EQ(run_check(parse({"check", "--jobs", "2", base + "/alive", "http://:8/x"}), out, err), 3);
    EXPECT_EQ(out.str(), "1\t" + base + "/alive\tok\n?\thttp://:8/x\tbad-url\n");

    server.stop();
    thread.join();
}

// Twenty links on two hosts, four at a time: each server sees at most two requests at
// once, all twenty are checked and printed in the order given, and none is fetched twice:
// the probe's page is the first link's, and a link given again is printed again unfetched.
TEST(CliCheck, JobsRunSideBySideButAtMostTwoOnAHost) {
    test::CountingServer first("127.0.0.1", std::chrono::milliseconds(50));
    test::CountingServer second("127.0.0.2", std::chrono::milliseconds(50));
    std::vector<std::string> args = {"check", "--jobs", "4"};
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        const std::string url = (i % 2 == 0 ? first : second).url("/" + std::to_string(i));
        args.push_back(url);
        expected += "1\t" + url + "\tok\n";
    }
    args.push_back(args[4]);
    expected += "1\t" + args[4] + "\tok\n";
    std::ostringstream out, err;
    EXPECT_EQ(run_check(parse(args), out, err), 0);
    EXPECT_EQ(out.str(), expected);
    EXPECT_LE(first.most_at_once(), 2);
    EXPECT_LE(second.most_at_once(), 2);
    EXPECT_EQ(std::max(first.most_at_once(), second.most_at_once()), 2);  // they did run side by side
    EXPECT_EQ(first.served() + second.served(), 20);
}

}  // namespace
}  // namespace tolvani::cli
