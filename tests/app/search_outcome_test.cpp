// How a search ends when the engine fails in each way it can: the window's summary and
// the command line's exit status and reason, against engines on 127.0.0.1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "core/app.h"
#include "search/search_command.h"
#include "settings/service_table.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tests/web/local_http_server.h"
#include "web/fetch_page.h"

namespace tolvani {
namespace {

using test::G;
using test::LocalHttpServer;

// A result link carrying both preview attributes, the markup the parser counts as a result; a page
// without them is reported as unrecognised in the cases below.
const std::string kResult =
    "<a sogou_preview_title=\"abc 分享\" sogou_preview_link=\"http://pan.example/s/1\">x</a>\n";

std::string page(std::string_view html) {
    return test::http_response("200 OK", "Content-Type: text/html; charset=utf-8\r\n", html);
}

// One way the engine can end a search, with what the window and the command line must then show;
// in the cases below exit status 4 goes with a failure reason, 1 with an empty result and 0 with
// found rows.
struct Case {
    const char* name;
    // Answers every page request; none: nothing listens on the engine's port.
    LocalHttpServer::Handler answer;
    const char* summary;  // the window's notice at the end (UTF-8)
    int rows;
    int exit_status;
    const char* reason;  // the JSON summary's reason ("" when the search did not fail)
};

std::vector<Case> cases() {
    using Connection = LocalHttpServer::Connection;
    using Request = test::ReceivedRequest;
    return {
        {"refused", nullptr, "搜索失败：无法连接搜索引擎", 0, 4, "connect"},
        {"stalls past the limit",
         [](const Request&, Connection& c) { c.pause(std::chrono::milliseconds(1500)); }, "搜索失败：超时", 0,
         4, "timeout"},
        {"HTTP 500",
         [](const Request&, Connection& c) {
             c.send(test::http_response("500 Internal Server Error", "", "<html>oops</html>"));
         },
         "搜索失败：搜索引擎返回 HTTP 500", 0, 4, "http-500"},
        {"no result attributes",
         [](const Request&, Connection& c) { c.send(page("<html><body>hello</body></html>")); },
         "搜索失败：返回的页面无法识别", 0, 4, "unrecognised"},
        {"truncated body",
         [](const Request&, Connection& c) {
             // Content-Length promises 5000 bytes but only a few follow before the connection
             // closes, so the body ends early and the search reports a reset.
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<html><body>par");
             c.close_after();
         },
         "搜索失败：连接中断", 0, 4, "reset"},
        {"verification page",
         [](const Request&, Connection& c) { c.send(page("<html><form>请输入验证码</form></html>")); },
         "搜索失败：需要验证，请稍后再搜", 0, 4, "verification"},
        {"the engine's page without results",
         [](const Request&, Connection& c) {
             c.send(page("<html><head><title>abc - 搜狗搜索</title></head><body></body></html>"));
         },
         "搜索完成：没有找到结果", 0, 1, ""},
        // The same link on both pages: one row.
        {"results on every page",
         [](const Request&, Connection& c) { c.send(page("<html>" + kResult + "</html>")); },
         "搜索完成：找到 1 条", 1, 0, ""},
    };
}

class SearchOutcomeTest : public ::testing::Test {
  protected:
    // Shortens the search time limit so the stalling case, which pauses 1500 ms per request, runs
    // past it; TearDown puts it back to 0 so the value does not carry into other tests.
    void SetUp() override { set_omitted_time_limit_for_tests(500); }
    void TearDown() override { set_omitted_time_limit_for_tests(0); }
};

TEST_F(SearchOutcomeTest, EveryEngineFailureIsToldApartFromNothingFound) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Only one of these is made per case: a server when the case has an answer, otherwise a
        // port nothing listens on; each loop pass starts with both empty.
        std::optional<LocalHttpServer> server;
        std::optional<test::RefusedPort> refused;
        if (c.answer)
            server.emplace(c.answer);
        else
            refused.emplace();
        // Points searches at this case's port for as long as host lives, so both the window's
        // search and the command-line run below reach the same engine.
        test::SearchHostOverride host(server ? server->port() : refused->port());

        test::RecordingDesktop desktop;
        App app(&desktop);
        app.fill_service_table();
        app.ui().set_text(ControlId::KeywordBox, "abc");
        app.ui().set_text(ControlId::PageCountBox, "2");
        app.ui().set_checked(ControlId::BaiduBox, true);
        // The search runs on worker threads; wait_all must come before the checks or the notice
        // and row count would be read before the search ends.
        start_search(app);
        app.threads().wait_all();
        // G turns the UTF-8 literal into GBK bytes, the form the label text is compared in.
        EXPECT_EQ(app.ui().text(ControlId::NoticeLabel), G(c.summary));
        EXPECT_EQ(app.ui().row_count(ControlId::FullResultList), c.rows);
        EXPECT_TRUE(app.ui().disabled(ControlId::StopButton));  // nothing left to stop

        std::ostringstream out, err;
        const int status = cli::run_search(
            cli::parse_options({"search", "abc", "--service", "1", "--pages", "2", "--format", "json"}), out,
            err);
        EXPECT_EQ(status, c.exit_status) << err.str();
        const std::string printed = out.str();
        // Takes the final line while skipping the trailing newline: for "x\n{...}\n" the search
        // starts two bytes before the end, finds the newline after x and keeps "{...}\n"; with a
        // single line rfind gives npos, and npos + 1 wraps to 0, keeping everything.
        const std::string last = printed.substr(printed.rfind('\n', printed.size() - 2) + 1);
        // rfind from position 0 can only match at the start, so this checks that the line begins
        // with the summary object.
        EXPECT_EQ(last.rfind("{\"summary\":{", 0), 0u) << printed;
        // An empty reason means the search did not fail; then neither the JSON reason nor the
        // stderr message is checked.
        if (*c.reason) {
            EXPECT_NE(last.find(std::string("\"reason\":\"") + c.reason + "\""), std::string::npos) << last;
            EXPECT_NE(err.str().find(std::string("search failed: ")), std::string::npos) << err.str();
        }
    }
}

TEST_F(SearchOutcomeTest, SomeServicesFailingStillListsTheOthersAndCountsTheFailed) {
    // Service 1's pages are answered, service 2's get a 503.
    LocalHttpServer server([](const test::ReceivedRequest& r, LocalHttpServer::Connection& c) {
        // Requests are told apart by service 1's host in their target; every other request,
        // service 2's page here, gets a 503 with an empty body.
        if (r.target.find(std::string(service_host(1))) != std::string::npos)
            c.send(page("<html>" + kResult + "</html>"));
        else
            c.send(test::http_response("503 Service Unavailable", "", ""));
    });
    test::SearchHostOverride host(server.port());
    test::RecordingDesktop desktop;
    App app(&desktop);
    app.fill_service_table();
    app.ui().set_text(ControlId::KeywordBox, "abc");
    app.ui().set_text(ControlId::PageCountBox, "1");
    app.ui().set_checked(ControlId::BaiduBox, true);
    app.ui().set_checked(ControlId::HuaweiBox, true);
    start_search(app);
    app.threads().wait_all();
    // One row from service 1, and the failed service is counted in the notice instead of turning
    // the whole search into a failure.
    EXPECT_EQ(app.ui().text(ControlId::NoticeLabel), G("搜索完成：找到 1 条，1 个网站搜索失败"));
    EXPECT_NE(app.ui()
                  .tooltip(ControlId::CountLabel)
                  .find(G("华为网盘：0 条，1 页，失败 1 页（搜索引擎返回 HTTP 503）")),
              std::string::npos);

    std::ostringstream out, err;
    EXPECT_EQ(
        cli::run_search(cli::parse_options({"search", "abc", "--service", "1,2", "--pages", "1"}), out, err),
        0);
    // Exit status 0 even with one service failed, since the other found a result; the failure is
    // still reported on stderr.
    EXPECT_NE(err.str().find("1 of 2 service(s) or site(s) failed"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace tolvani
