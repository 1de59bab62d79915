// Links of every shape through the check: the port written, user information, an IPv6
// literal, an escaped host, blanks, a 10 KB link, an empty one and ones the URL parser
// refuses, against servers started here on 127.0.0.1 and [::1].
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linkcheck/link_state.h"
#include "linkcheck/parallel_checks.h"
#include "tests/linkcheck/linkcheck_fixture.h"
#include "tests/support/run_program.h"
#include "tests/web/local_http_server.h"

namespace tolvani::test {
namespace {

constexpr std::string_view kLivePage = "<meta charset=\"utf-8\"><title>分享</title>";

// Answers every request with the live page and records its target as received.
class LivePages {
  public:
    LivePages()
        : server_([](const ReceivedRequest&, LocalHttpServer::Connection& c) {
              c.send(http_response("200 OK", "", kLivePage));
          }) {}
    std::string base() const { return "127.0.0.1:" + std::to_string(server_.port()); }
    std::vector<ReceivedRequest> requests() const { return server_.requests(); }

  private:
    LocalHttpServer server_;
};

struct LinkCase {
    const char* name;
    std::string url;
    LinkState state;
    const char* reason;
    std::string target;  // what the server receives; "" when nothing may reach it
};

TEST(LinkUrls, EachShapeOfLinkIsFetchedFromItsHostAndPortOrRefused) {
    LivePages pages;
    const std::string at = pages.base();
    const std::string long_path = "/s/" + std::string(10'000, 'k');
    const LinkCase cases[] = {
        {"port written", "http://" + at + "/s/port", LinkState::Exists, "ok", "/s/port"},
        {"user information", "http://user@" + at + "/s/user", LinkState::Exists, "ok", "/s/user"},
        {"user and password", "http://user:pw@" + at + "/s/pw", LinkState::Exists, "ok", "/s/pw"},
        {"escaped host", "http://%31%32%37.0.0.1:" + at.substr(10) + "/s/esc", LinkState::Exists, "ok",
         "/s/esc"},
        {"blanks in the path", "http://" + at + "/s/a b", LinkState::Exists, "ok", "/s/a%20b"},
        {"10 KB link", "http://" + at + long_path, LinkState::Exists, "ok", long_path},
        {"empty", "", LinkState::Unknown, "empty", ""},
        {"blank in the host", "http://127.0.0 .1:" + at.substr(10) + "/s/x", LinkState::Unknown, "bad-url",
         ""},
        {"two user parts", "http://a@b@" + at + "/s/x", LinkState::Unknown, "bad-url", ""},
        {"no such port", "http://127.0.0.1:99999/s/x", LinkState::Unknown, "bad-url", ""},
        {"IPv6 literal left open", "http://[::1:" + at.substr(10) + "/s/x", LinkState::Unknown, "bad-url",
         ""},
    };
    std::vector<std::string> expected_targets;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkVerdict verdict = link_state(c.url, PageEncoding::Utf8);
        EXPECT_EQ(verdict.state, c.state);
        EXPECT_EQ(reason_code(verdict), c.reason);
        if (!c.target.empty()) expected_targets.push_back(c.target);
    }
    std::vector<std::string> targets;
    for (const ReceivedRequest& r : pages.requests()) {
        targets.push_back(r.target);
        // The user information names no host and is not handed to the server either.
        EXPECT_TRUE(r.lines_named("Authorization").empty()) << r.target;
        EXPECT_EQ(r.lines_named("Host"), std::vector<std::string>{"Host: " + at});
    }
    EXPECT_EQ(targets, expected_targets);
}

// A web server on [::1]; port() is below 0 when the machine has no IPv6 loopback.
class Ipv6Pages final {
  public:
    Ipv6Pages() {
        http_.set_keep_alive_max_count(1);
        http_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                paths_.push_back(request.path);
            }
            response.set_content(std::string(kLivePage), "text/html");
        });
        port_ = http_.bind_to_any_port("::1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Ipv6Pages() {
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }
    Ipv6Pages(const Ipv6Pages&) = delete;
    Ipv6Pages& operator=(const Ipv6Pages&) = delete;

    int port() const { return port_; }
    std::vector<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }

  private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

TEST(LinkUrls, AnIpv6LiteralIsFetchedFromItsPort) {
    Ipv6Pages pages;
    if (pages.port() <= 0) GTEST_SKIP() << "::1 cannot be bound here";
    const std::string url = "http://[::1]:" + std::to_string(pages.port()) + "/s/v6";
    const LinkVerdict verdict = link_state(url, PageEncoding::Utf8);
    EXPECT_EQ(verdict.state, LinkState::Exists);
    EXPECT_EQ(reason_code(verdict), "ok");
    EXPECT_EQ(link_host(url), "[::1]");
    EXPECT_EQ(pages.paths(), std::vector<std::string>{"/s/v6"});
}

// The window marks a refused link "?" and its tooltip says why; the command line prints the
// reason code.
using LinkUrlsWindowTest = LinkCheckTest;

TEST_F(LinkUrlsWindowTest, ARefusedLinkIsMarkedUnknownWithItsReason) {
    add_row(ControlId::FullResultList, server.add("/live", std::string(kLivePage)));
    add_row(ControlId::FullResultList, "http://a@b@c/s/x");
    check_all_links_now(app);
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (std::vector<Text>{"1", "?"}));
    const std::vector<ResultRow> rows = app.ui().rows(ControlId::FullResultList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].link_note, G("链接无法解析"));

    const ProgramRun run = run_program(TOLVANI_CLI_PROGRAM, {"check", "http://a@b@c/s/x"});
    EXPECT_EQ(run.out, "?\thttp://a@b@c/s/x\tbad-url\n");
    EXPECT_EQ(run.status, 3);
}

}  // namespace
}  // namespace tolvani::test
