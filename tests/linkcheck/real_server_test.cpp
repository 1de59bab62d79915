// Link checks against a real web server (nginx on loopback): the mark and the reason of
// every kind of page, through link_state and through the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "linkcheck/link_state.h"
#include "tests/linkcheck/page_server.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/nginx_server.h"
#include "tests/support/run_program.h"
#include "tests/web/local_http_server.h"
#include "web/fetch_page.h"

namespace tolvani {
namespace {

using test::G;

struct Expected {
    const char* name;
    std::string url;
    LinkState state;
    const char* reason;
};

class RealServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<test::NginxServer>(
            std::vector<test::NginxServer::File>{
                // A dead page in UTF-8 that declares no charset, and one in GBK.
                {"/utf8-dead.html",
                 "<html><head><title>百度网盘-链接不存在</title></head><body></body></html>"},
                {"/gbk-dead.html",
                 G("<html><head><meta charset=\"gb2312\"><title>百度网盘 链接不存在</title></head></html>")},
                {"/live.html",
                 "<html><head><meta charset=\"utf-8\"><title>百度网盘 请输入提取码</title></head></html>"},
            },
            "    location = /forbidden { return 403; }\n"
            "    location = /unavailable { return 503; }\n"
            "    location = /gone-for-good { return 410; }\n"
            "    location = /to-untrusted { return 302 {untrusted}/live.html; }\n"
            "    location = /to-trusted { return 302 {https}/live.html; }\n");
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override { ASSERT_EQ(server_->error(), ""); }

    static std::vector<Expected> table() {
        const test::NginxServer& s = *server_;
        return {
            {"UTF-8 dead page without a charset", s.http_url("/utf8-dead.html"), LinkState::Gone, "title"},
            {"GBK dead page", s.http_url("/gbk-dead.html"), LinkState::Gone, "title"},
            {"live page", s.http_url("/live.html"), LinkState::Exists, "ok"},
            {"404", s.http_url("/nothing-here.html"), LinkState::Gone, "http-404"},
            {"410", s.http_url("/gone-for-good"), LinkState::Gone, "http-410"},
            {"403", s.http_url("/forbidden"), LinkState::Unknown, "http-403"},
            {"503", s.http_url("/unavailable"), LinkState::Unknown, "http-503"},
            // The https servers listen on ports of their own, reached here through a redirect.
            {"redirect to a self-signed certificate", s.http_url("/to-untrusted"), LinkState::Unknown, "tls"},
            {"redirect to a CA nobody named", s.http_url("/to-trusted"), LinkState::Unknown, "tls"},
        };
    }

    static std::unique_ptr<test::NginxServer> server_;
};

std::unique_ptr<test::NginxServer> RealServerTest::server_;

TEST_F(RealServerTest, EveryPageGetsItsMarkAndReason) {
    for (PageEncoding probe : {PageEncoding::Gbk, PageEncoding::Utf8}) {
        for (const Expected& e : table()) {
            SCOPED_TRACE(std::string(e.name) +
                         (probe == PageEncoding::Gbk ? " (GBK probe)" : " (UTF-8 probe)"));
            const LinkVerdict verdict = link_state(e.url, probe);
            EXPECT_EQ(verdict.state, e.state);
            EXPECT_EQ(reason_code(verdict), e.reason);
        }
    }
}

// The test CA is trusted only when named; verification itself is never switched off.
TEST_F(RealServerTest, ANamedAuthorityIsTrustedAndStillChecked) {
    setenv("TOLVANI_CA_FILE", server_->ca_file().c_str(), 1);
    const LinkVerdict trusted = link_state(server_->http_url("/to-trusted"), PageEncoding::Gbk);
    const LinkVerdict self_signed = link_state(server_->http_url("/to-untrusted"), PageEncoding::Gbk);
    // An https link with a port of its own is fetched from that port.
    const LinkVerdict own_port = link_state(server_->https_url("/live.html"), PageEncoding::Gbk);
    unsetenv("TOLVANI_CA_FILE");
    EXPECT_EQ(trusted.state, LinkState::Exists);
    EXPECT_EQ(reason_code(trusted), "ok");
    EXPECT_EQ(trusted.http_status, 200);
    EXPECT_EQ(reason_code(self_signed), "tls");
    EXPECT_EQ(own_port.state, LinkState::Exists);
    EXPECT_EQ(reason_code(own_port), "ok");
}

// Runs the real tolvani-cli; returns its exit status and standard output.
std::pair<int, std::string> run_cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "check");
    const test::ProgramRun run = test::run_program(TOLVANI_CLI_PROGRAM, arguments);
    return {run.status, run.out};
}

TEST_F(RealServerTest, TheCommandLinePrintsTheSameMarksAndReasons) {
    std::vector<std::string> arguments = {"--jobs", "3"};
    std::string expected;
    for (const Expected& e : table()) {
        arguments.push_back(e.url);
        expected += std::string(link_state_text(e.state)) + "\t" + e.url + "\t" + e.reason + "\n";
    }
    const auto [status, out] = run_cli(arguments);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(status, 1);  // some are gone

    // Nothing gone but something unknown: 3; everything there: 0.
    EXPECT_EQ(run_cli({server_->http_url("/live.html"), server_->http_url("/forbidden")}).first, 3);
    EXPECT_EQ(run_cli({server_->http_url("/live.html")}).first, 0);
    const auto [json_status, json] = run_cli({"--format", "json", server_->http_url("/forbidden")});
    EXPECT_EQ(json, "{\"url\":\"" + server_->http_url("/forbidden") +
                        "\",\"state\":\"?\",\"reason\":\"http-403\",\"status\":403}\n");
    EXPECT_EQ(json_status, 3);
}

// No page at all: a refused connection, a server that stalls past the limit, an empty link.
TEST(NoPageTest, RefusedStalledAndEmptyLinksAreUnknownWithTheirReason) {
    auto closed = std::make_unique<test::PageServer>();
    const std::string refused = closed->url("/x");
    closed.reset();

    test::PageServer stalling;
    const std::string stalled = stalling.add("/slow", "<title>x</title>", true);
    set_omitted_time_limit_for_tests(300);
    const LinkVerdict timed_out = link_state(stalled, PageEncoding::Gbk);
    set_omitted_time_limit_for_tests(0);

    const LinkVerdict not_connected = link_state(refused, PageEncoding::Gbk);
    const LinkVerdict empty = link_state("", PageEncoding::Gbk);
    EXPECT_EQ(timed_out.state, LinkState::Unknown);
    EXPECT_EQ(reason_code(timed_out), "timeout");
    EXPECT_EQ(reason_text(timed_out), G("超时"));
    EXPECT_EQ(not_connected.state, LinkState::Unknown);
    EXPECT_EQ(reason_code(not_connected), "connect");
    EXPECT_EQ(empty.state, LinkState::Unknown);
    EXPECT_EQ(reason_code(empty), "empty");
}

// A connection that breaks mid-page: dead if what arrived already says so, else unknown.
TEST(NoPageTest, APageCutShortIsJudgedByWhatArrived) {
    const auto cut_after = [](std::string part) {
        return [part](const test::ReceivedRequest&, auto& c) {
            c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + part);
            c.pause(std::chrono::milliseconds(50));
            c.reset();
        };
    };
    test::LocalHttpServer dead(cut_after("<html><head><title>百度网盘-链接不存在</title></head><body>"));
    test::LocalHttpServer alive(cut_after("<html><head><title>分享</title></head><body>"));
    const LinkVerdict gone = link_state(dead.url(), PageEncoding::Gbk);
    EXPECT_EQ(gone.state, LinkState::Gone);
    EXPECT_EQ(reason_code(gone), "title");
    const LinkVerdict broken = link_state(alive.url(), PageEncoding::Gbk);
    EXPECT_EQ(broken.state, LinkState::Unknown);
    EXPECT_EQ(reason_code(broken), "reset");
}

}  // namespace
}  // namespace tolvani
