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
#include "base/codepage.h"
#include "commands/export_as.h"
#include "core/app.h"
#include "search/search_command.h"
#include "tests/support/counting_server.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/run_program.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"

namespace tolvani::cli {
namespace {

// Takes the arguments by value so a braced list of literals converts at the call; the first
// element is the command itself, with no program name before it.
Options parse(std::vector<std::string> args) { return parse_options(args); }

TEST(CliOptions, UnderstandsBothCommands) {
    // Two services as one comma list, and `--site` given twice: the sites gather in the order
    // written.
    Options o = parse({"search", "网盘", "--service", "1,22", "--site", "a.example", "--site", "b.example",
                       "--pages", "2", "--format", "json"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.command, Command::Search);
    EXPECT_EQ(o.keyword, "网盘");
    EXPECT_EQ(o.services, (std::vector<int>{1, 22}));
    // Each service once, in number order, however the list was written.
    EXPECT_EQ(parse({"search", "a", "--service", "3,1,1", "--service", "2"}).services,
              (std::vector<int>{1, 2, 3}));
    // The sites keep command-line order, unlike the services, which are sorted and kept once each.
    EXPECT_EQ(o.sites, (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_EQ(o.pages, 2);
    EXPECT_EQ(o.format, Format::Json);

    // `--all` gives 22 services. With no service option the search takes service 1 and 5 pages.
    // Naming a site without `--service` drops that default, so only the site is searched.
    o = parse({"search", "abc", "--all"});
    EXPECT_EQ(o.services.size(), 22u);
    o = parse({"search", "abc"});
    EXPECT_EQ(o.services, std::vector<int>{1});
    EXPECT_EQ(o.pages, 5);
    o = parse({"search", "abc", "--site", "x.example"});
    EXPECT_TRUE(o.services.empty());

    // Links are taken as they come after the command, and four jobs are the default.
    o = parse({"check", "http://a/", "http://b/"});
    EXPECT_EQ(o.command, Command::Check);
    EXPECT_EQ(o.urls.size(), 2u);
    EXPECT_EQ(o.jobs, 4);
    EXPECT_EQ(parse({"check", "--jobs", "7", "http://a/"}).jobs, 7);
    // `--help` gives Help both as the command and after one, where other unknown options are
    // errors.
    EXPECT_EQ(parse({"--help"}).command, Command::Help);
    EXPECT_EQ(parse({"search", "--help"}).command, Command::Help);
}

TEST(CliOptions, RefusesWhatItDoesNotUnderstand) {
    // Each case must give a non-empty error. They cover a missing, extra or empty keyword,
    // services outside 1 to 22, an empty list item and a missing value. They also cover
    // `--service` together with `--all`, and pages that are not a count. A site holding ';', the
    // separator of the extra-sites text, is refused. So are an option that belongs to the other
    // command and jobs outside 1 to 64.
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
    // The joined arguments name the failing case in the trace.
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
        // The built program is run as well as parsed, so the version reaches standard output
        // exactly, with nothing on standard error.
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
        // Optional because the port is known only once the engine has started. It is declared
        // after the engine, so the override is dropped before the engine is destroyed.
        host_.emplace(port);
    }

    // Both streams are emptied first, so each call's output stands alone.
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
        // Different first and last tabs mean at least three columns.
        ASSERT_NE(tab1, tab2) << line;
        numbers.push_back(line.substr(0, tab1));
        // The title is shown as text: `<em>` marks are stripped and `&amp;` is decoded.
        EXPECT_NE(line.find("网盘 资源合集"), std::string::npos) << line;
        EXPECT_EQ(line.find("<em>"), std::string::npos) << line;
        EXPECT_EQ(line.find("&amp;"), std::string::npos) << line;
    }
    // Numbers run on across services. Two services at three results give 1 to 6, although four
    // pages are asked for.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_NE(out_.str().find("http://pan.baidu.com/share/link?uk="), std::string::npos);
    // 2 services x 2 pages = 4 queries reach the engine.
    EXPECT_EQ(engine_->queries().size(), 4u);  // two pages for each service
}

TEST_F(CliSearchTest, PrintsJsonLinesForExtraSites) {
    // The keyword is `a\b`, holding one backslash, which JSON must write doubled.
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
            // The summary is the last line; nothing follows it.
            EXPECT_FALSE(std::getline(lines, line));
            break;
        }
        ++n;
        // Each result line opens with its number, counting from 1 in order.
        EXPECT_EQ(line.rfind("{\"number\":" + std::to_string(n) + ",\"title\":\"", 0), 0u) << line;
        EXPECT_NE(line.find("a\\\\b"), std::string::npos) << line;  // the backslash escaped
        EXPECT_NE(line.find("\"link\":\"http://my.example/file/"), std::string::npos) << line;
    }
    EXPECT_EQ(n, 3);
    // Only the site is queried: giving a site dropped the default service.
    ASSERT_EQ(engine_->queries().size(), 1u);
    EXPECT_EQ(engine_->queries()[0].site, "my.example");
}

// The rows are written once the search ends, after its progress lines: a link found again
// later adds to its row. A tab inside a field becomes a space.
TEST(CliSearch, RowsFollowTheProgressOnceTheSearchEnds) {
    standin::Config config;
    // Each host's page holds two links. One has a title made of the host name and two tabs. The
    // other is one link shared by every host, its title holding `<em>` and a code, its address an
    // `&amp;`.
    config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
        return "<a sogou_preview_title=\"" + q.site + "\ta\tb\" sogou_preview_link=\"http://" + q.site +
               "/1\">\n<a sogou_preview_title=\"<em>two</em> 提取码：ab12\" sogou_preview_link=\"http://" +
               "pan.baidu.com/s/same?x&amp;y\">";
    };
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    const test::SearchHostOverride host(port);
    std::ostringstream both;  // standard output and standard error as a terminal shows them
    // One stream takes both outputs, so the order a terminal shows is checked: progress first,
    // rows only at the end.
    EXPECT_EQ(run_search(parse({"search", "abc", "--service", "1,2", "--pages", "1"}), both, both), 0);
    // The shared link is row 2. Its code ab12 comes from the title, its services are joined with
    // 、, and its last column reads 2 where the others read 1.
    EXPECT_EQ(both.str(),
              "pan.baidu.com: page 1, 2 results so far\n"
              "dl.vmall.com: page 1, 2 results so far\n"
              "1\tpan.baidu.com a b\thttp://pan.baidu.com/1\t\t百度网盘\t1\n"
              "2\ttwo 提取码：ab12\thttp://pan.baidu.com/s/same?x&y\tab12\t百度网盘、华为网盘\t2\n"
              "3\tdl.vmall.com a b\thttp://dl.vmall.com/1\t\t华为网盘\t1\n");
}

// --format csv prints the CSV that the window's "导出为…" writes for the same search.
TEST(CliSearch, CsvIsTheWindowsExport) {
    standin::Config config;
    config.results_per_page = 5;
    config.codes_and_repeats = true;
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    const test::SearchHostOverride host(port);
    std::ostringstream out, err;
    EXPECT_EQ(
        run_search(parse({"search", "abc", "--service", "1,2", "--pages", "2", "--format", "csv"}), out, err),
        0);

    // The same search is driven through the window. Keyword, page count and the boxes for services
    // 1 and 2 are set as a user would set them.
    test::RecordingDesktop desktop;
    App app(&desktop);
    app.fill_service_table();
    app.ui().set_text(ControlId::KeywordBox, "abc");
    app.ui().set_text(ControlId::PageCountBox, "2");
    app.ui().set_checked(ControlId::BaiduBox, true);
    app.ui().set_checked(ControlId::HuaweiBox, true);
    start_search(app);
    // The window's text is GBK, so the finish notice is compared in GBK. Polling every 10 ms for
    // up to 1000 rounds bounds the wait near ten seconds.
    for (int i = 0; i < 1000 && app.ui().text(ControlId::NoticeLabel).rfind(utf8_to_gbk("搜索完成"), 0) != 0;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string window_csv = export_bytes(app.ui(), ExportFormat::Csv);
    // The CLI's CSV must match the window's export byte for byte.
    EXPECT_EQ(out.str(), window_csv);
    // Repeats counted: 2 hosts x 2 pages x 5 results, 1 of every 5 the same link.
    EXPECT_EQ(std::count(window_csv.begin(), window_csv.end(), '\n'), 1 + 2 * 2 * 4 + 1);
}

TEST_F(CliSearchTest, NothingFoundExitsWithOne) {
    // Zero pages fetch nothing: exit status 1 and empty output.
    EXPECT_EQ(run({"search", "abc", "--pages", "0"}), 1);
    EXPECT_EQ(out_.str(), "");
}

TEST(CliCheck, PrintsEachLinksState) {
    httplib::Server server;
    // Each connection serves one request, then closes.
    server.set_keep_alive_max_count(1);
    server.Get("/gone", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><head><meta charset=\"utf-8\"><title>啊哦，链接不存在</title></head></html>",
                      "text/html");
    });
    server.Get("/alive", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><head><meta charset=\"utf-8\"><title>分享文件</title></head></html>",
                      "text/html");
    });
    // Any free port is bound first so its number is known. The loop waits until the server
    // listens, so the first request is not refused.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    std::ostringstream out, err;
    // Status 1 because a link is gone. A link is gone either for its page title or for a 404 on an
    // unserved path.
    EXPECT_EQ(run_check(parse({"check", base + "/alive", base + "/gone", base + "/nothing"}), out, err), 1);
    EXPECT_EQ(out.str(),
              "1\t" + base + "/alive\tok\n2\t" + base + "/gone\ttitle\n2\t" + base + "/nothing\thttp-404\n");

    out.str("");
    // In JSON the state is a string, beside the reason and the HTTP status.
    EXPECT_EQ(run_check(parse({"check", "--format", "json", base + "/alive"}), out, err), 0);
    EXPECT_EQ(out.str(),
              "{\"url\":\"" + base + "/alive\",\"state\":\"1\",\"reason\":\"ok\",\"status\":200}\n");

    // Nothing gone, but one link could not be checked: 3.
    out.str("");
    // A URL with no host gets `?` and `bad-url` without any fetch.
    EXPECT_EQ(run_check(parse({"check", "--jobs", "2", base + "/alive", "http://:8/x"}), out, err), 3);
    EXPECT_EQ(out.str(), "1\t" + base + "/alive\tok\n?\thttp://:8/x\tbad-url\n");

    // Stopping before the join ends `listen_after_bind`; otherwise the join would never return.
    server.stop();
    thread.join();
}

// Twenty links on two hosts, four at a time: each server sees at most two requests at
// once, all twenty are checked and printed in the order given, and none is fetched twice:
// the probe's page is the first link's, and a link given again is printed again unfetched.
TEST(CliCheck, JobsRunSideBySideButAtMostTwoOnAHost) {
    // Two loopback addresses count as two hosts. Each answer takes 50 ms, so requests overlap
    // while in flight.
    test::CountingServer first("127.0.0.1", std::chrono::milliseconds(50));
    test::CountingServer second("127.0.0.2", std::chrono::milliseconds(50));
    std::vector<std::string> args = {"check", "--jobs", "4"};
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        // Even-numbered links go to the first server, odd ones to the second.
        const std::string url = (i % 2 == 0 ? first : second).url("/" + std::to_string(i));
        args.push_back(url);
        expected += "1\t" + url + "\tok\n";
    }
    // `args[4]` is the second link, /1 on the second server, given again at the end. It is printed
    // again, yet the served total stays 20.
    args.push_back(args[4]);
    expected += "1\t" + args[4] + "\tok\n";
    std::ostringstream out, err;
    EXPECT_EQ(run_check(parse(args), out, err), 0);
    EXPECT_EQ(out.str(), expected);
    EXPECT_LE(first.most_at_once(), 2);
    EXPECT_LE(second.most_at_once(), 2);
    // A peak of 2 on one host shows that requests did overlap, not merely that they stayed under
    // the bound.
    EXPECT_EQ(std::max(first.most_at_once(), second.most_at_once()), 2);  // they did run side by side
    EXPECT_EQ(first.served() + second.served(), 20);
}

}  // namespace
}  // namespace tolvani::cli
