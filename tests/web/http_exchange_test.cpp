/*
 * Checks the HTTP exchange in two layers: first the pure helpers that work out the target, user
 * agent, request flags, header text and received cookies, then whole exchanges run over a
 * MemoryFile record against a LocalHttpServer. The helper tests pin exact strings and numbers, so
 * a change in header order, spacing or flag values fails here. The end-to-end tests read back what
 * the server recorded, which checks the bytes actually sent as well as the slots written back.
 * Cookies kept by an exchange live in the shared CookieStore, which the fixture clears before each
 * test.
 */
#include "web/http_exchange.h"

#include <gtest/gtest.h>

#include "tests/support/gbk_literal.h"
#include "tests/web/local_http_server.h"
#include "web/cookie_store.h"
#include "web/request_slots.h"

namespace tolvani {
namespace {

using test::G;
using test::http_response;
using test::LocalHttpServer;
using test::ReceivedRequest;

// The expected Accept line with its "\r\n"; the request test drops the last two characters because
// lines_named returns lines without line ends.
constexpr std::string_view kAccept =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

TEST(ExchangeTarget, WorkingValuesFromTheUrlParser) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        int port;
        const char* path;
    };
    // Host names come back lowercased, a missing port becomes 80 and a missing path "/", user info
    // and the fragment are dropped, and IPv6 brackets are kept.
    const Case cases[] = {
        {"http://hostone:8080/a/b?x=1", false, "hostone", 8080, "/a/b?x=1"},
        {"http://HOSTONE", false, "hostone", 80, "/"},
        // Only the scheme makes a request secure, and the port written is the port used.
        {"http://hostone/?u=https://hosttwo", false, "hostone", 80, "/?u=https://hosttwo"},
        {"https://HostOne:8443/x#frag", true, "hostone", 8443, "/x"},
        {"http://user:pw@hostone:81/x", false, "hostone", 81, "/x"},
        {"http://[::1]:8080/x", false, "[::1]", 8080, "/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<ExchangeTarget> target = exchange_target(c.url);
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->secure, c.secure);
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->path, c.path);
    }
    // A non-numeric port, an empty host and a scheme other than http or https all give no target.
    for (const char* refused : {"http://hostone:abc/", "http://", "ftp://hostone/x"})
        EXPECT_FALSE(exchange_target(refused).has_value()) << refused;
}

TEST(ExchangeAgent, DefaultOrTheCallersUserAgentLine) {
    EXPECT_EQ(exchange_agent(""),
              "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727; .NET CLR "
              "3.0.04506.648; .NET CLR 3.5.21022)");
    // The User-Agent name matches ignoring case, and blanks around the value are trimmed.
    EXPECT_EQ(exchange_agent("X: 1\r\nuser-agent:   Foo/1  \r\n"), "Foo/1");
    EXPECT_EQ(exchange_agent("X: 1\r\nUser-Agent: Foo/1"), "");  // last line without a line end
}

TEST(ExchangeRequestFlags, BuiltInTheWrittenOrder) {
    const Text yes = G("真");
    const Text no = G("假");
    // 0x80004010 is the base; nonblank cookies add 0x80000, and a follow value other than the yes
    // text, including empty, adds 0x200000.
    EXPECT_EQ(exchange_request_flags("", yes, false), 0x80004010u);
    EXPECT_EQ(exchange_request_flags("a=1", yes, false), 0x80084010u);
    EXPECT_EQ(exchange_request_flags("   ", yes, false), 0x80004010u);  // blanks only: cookies stay on
    EXPECT_EQ(exchange_request_flags("", no, false), 0x80204010u);
    EXPECT_EQ(exchange_request_flags("", "", false), 0x80204010u);
    // With the third argument true the result is 0x800000 whatever the cookies and follow value
    // are.
    EXPECT_EQ(exchange_request_flags("a=1", no, true), 0x800000u);  // secure replaces everything
}

TEST(AssembleHeaderText, LinesAddedInOrder) {
    const std::string url = "http://h/p";
    // With no caller headers the result is the Accept line, a Referer naming the URL itself, then
    // Accept-Language.
    EXPECT_EQ(assemble_header_text("", url, "GET", "", ""),
              std::string(kAccept) + "Referer: http://h/p\r\nAccept-Language: zh-cn\r\n");
    // A caller's Accept-Language suppresses both Accept lines; "RefererNo" is removed.
    EXPECT_EQ(assemble_header_text("Accept-Language: en\r\nRefererNo", url, "GET", "", ""),
              "Accept-Language: en\r\n");
    // A caller Referer in any case suppresses the generated one; the Cookie line is followed by an
    // extra "\r\n", so this text ends in a blank line.
    EXPECT_EQ(assemble_header_text("referer: x\r\n", url, "GET", "", "a=1"),
              "referer: x\r\n" + std::string(kAccept) + "Accept-Language: zh-cn\r\nCookie: a=1\r\n\r\n");
    // Content-Length 3 is the size of "k=v"; a cookie value of only blanks still yields a Cookie
    // line, unlike the request flags, which treat it as no cookies.
    EXPECT_EQ(assemble_header_text("RefererNo", url, "POST", "k=v", "  "),
              std::string(kAccept) +
                  "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: 3\r\nCookie:   \r\n\r\n");
    // POST with an empty body gets neither Content-Type nor Content-Length.
    EXPECT_EQ(assemble_header_text("RefererNo", url, "POST", "", ""),
              std::string(kAccept) + "Accept-Language: zh-cn\r\n");
    // For PUT, cookies add no Cookie line and no body lines are added.
    EXPECT_EQ(assemble_header_text("RefererNo", url, "PUT", "", "a=1"),
              std::string(kAccept) + "Accept-Language: zh-cn\r\n");
}

TEST(TakeCookies, PartBeforeTheFirstSemicolonOfEachLine) {
    std::vector<std::pair<std::string, std::string>> stored;
    const Text list = take_cookies(
        "HTTP/1.1 200 OK\r\nSet-Cookie: theme=dark; path=/\r\nX: y\r\nset-cookie: lang=zh\r\n\r\n",
        [&](std::string_view name, std::string_view data) { stored.emplace_back(name, data); });
    // Each Set-Cookie line contributes its text up to the first ';' plus ';'; "lang=zh" has no
    // ';', so it adds only ";", giving "theme=dark;;".
    EXPECT_EQ(list, "theme=dark;;");
    ASSERT_EQ(stored.size(), 2u);
    // The callback gets the name and everything after '=', attributes included.
    EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"theme", "dark; path=/"}));
    EXPECT_EQ(stored[1], (std::pair<std::string, std::string>{"lang", "zh"}));
    // A Set-Cookie line with no space after the colon adds nothing, and a null callback is
    // accepted.
    EXPECT_EQ(take_cookies("HTTP/1.1 200 OK\r\nSet-Cookie:x=1\r\n\r\n", nullptr), "");
}

// Runs the exchange on a record, as the page fetch does.
RequestSlots exchange(const RequestSlots& in) {
    MemoryFile file;
    EXPECT_TRUE(file.write_data(in));
    // Runs synchronously and writes the response back into the same file, which is then read from
    // its start.
    http_exchange(file);
    file.seek_to_start();
    RequestSlots out;
    EXPECT_TRUE(file.read_data(out));
    return out;
}

RequestSlots request_for(const std::string& url, const std::string& method = "GET",
                         const std::string& headers = "", const std::string& body = "",
                         const std::string& cookies = "") {
    // The values fill the record's slots in order: URL, method, proxy, headers, post body, cookies
    // and the follow-redirects text, here the yes text.
    return {url, method, "", headers, body, cookies, G("真")};
}

class HttpExchange : public ::testing::Test {
  protected:
    // The store is shared by every exchange, so without this, cookies from other tests would show
    // up in Cookie lines and store counts.
    void SetUp() override { CookieStore::instance().clear(); }
};

TEST_F(HttpExchange, SendsTheAssembledHeaderLines) {
    LocalHttpServer server(
        [](const ReceivedRequest&, auto& c) { c.send(http_response("200 OK", "", "ok")); });
    const std::string url = server.url("/p?q=1");

    exchange(request_for(url));
    exchange(request_for(url, "GET", "RefererNo\r\nUser-Agent: Foo/1\r\n"));
    exchange(request_for(url, "GET", "", "", "   "));
    exchange(request_for(url, "POST"));
    exchange(request_for(url, "POST", "", "k=v&x=1"));

    const auto requests = server.requests();
    // Each exchange returns before the next starts, so requests are recorded in the order they
    // were made.
    ASSERT_EQ(requests.size(), 5u);
    const ReceivedRequest& plain = requests[0];
    EXPECT_TRUE(plain.head.starts_with("GET /p?q=1 HTTP/1.1\r\n"));
    EXPECT_EQ(plain.lines_named("Accept"),
              std::vector<std::string>{std::string(kAccept.substr(0, kAccept.size() - 2))});
    EXPECT_EQ(plain.lines_named("Referer"), std::vector<std::string>{"Referer: " + url});
    EXPECT_EQ(plain.lines_named("Accept-Language"), std::vector<std::string>{"Accept-Language: zh-cn"});
    EXPECT_EQ(plain.lines_named("User-Agent"), std::vector<std::string>{"User-Agent: " + exchange_agent("")});
    EXPECT_TRUE(plain.lines_named("Cookie").empty());
    // No Accept-Encoding line is sent, so the response body arrives uncompressed.
    EXPECT_TRUE(plain.lines_named("Accept-Encoding").empty());  // no compression asked for

    const ReceivedRequest& no_referer = requests[1];
    EXPECT_TRUE(no_referer.lines_named("Referer").empty());
    // "RefererNo" only switches the Referer off and never reaches the wire itself.
    EXPECT_EQ(no_referer.head.find("RefererNo"), std::string::npos);
    EXPECT_EQ(no_referer.lines_named("User-Agent"), std::vector<std::string>{"User-Agent: Foo/1"});

    EXPECT_EQ(requests[2].lines_named("Cookie").size(), 1u);  // blank cookies still send the line

    const ReceivedRequest& empty_post = requests[3];
    EXPECT_EQ(empty_post.method, "POST");
    EXPECT_TRUE(empty_post.lines_named("Content-Type").empty());
    EXPECT_TRUE(empty_post.body.empty());

    const ReceivedRequest& post = requests[4];
    EXPECT_EQ(post.lines_named("Content-Type"),
              std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded"});
    // 7 is the size of "k=v&x=1".
    EXPECT_EQ(post.lines_named("Content-Length"), std::vector<std::string>{"Content-Length: 7"});
    // No Expect line, so the body follows the header block at once instead of waiting for a 100
    // Continue.
    EXPECT_TRUE(post.lines_named("Expect").empty());
    EXPECT_EQ(post.body, "k=v&x=1");
}

TEST_F(HttpExchange, ResponseSlotsAndCookiesKeptAndSentAgain) {
    LocalHttpServer server([](const ReceivedRequest&, auto& c) {
        c.send(http_response("200 OK", "Set-Cookie: theme=dark; path=/\r\nSet-Cookie: lang=zh\r\n", ""));
    });
    RequestSlots in = request_for(server.url("/a"));
    // The extra slot goes in, yet the record written back is trimmed to kRequestSlotCount slots.
    in.push_back("extra slot");
    const RequestSlots out = exchange(in);
    ASSERT_EQ(out.size(), kRequestSlotCount);
    EXPECT_EQ(out[slot::kBody], "");
    EXPECT_EQ(out[slot::kReceivedCookies], "theme=dark;;");
    EXPECT_TRUE(out[slot::kRawHeaders].starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(out[slot::kRawHeaders].find("\r\nSet-Cookie: lang=zh\r\n"), std::string::npos);
    EXPECT_TRUE(out[slot::kRawHeaders].ends_with("\r\n\r\n"));
    // The input slots come back unchanged beside the response slots.
    EXPECT_EQ(out[slot::kHeaders], in[slot::kHeaders]);
    EXPECT_EQ(out[slot::kFollowRedirects], in[slot::kFollowRedirects]);

    // Two Set-Cookie lines give two stored cookies.
    EXPECT_EQ(CookieStore::instance().cookies().size(), 2u);  // kept once, not once per route
    exchange(request_for(server.url("/b")));
    // The caller's own cookies replace the stored ones.
    exchange(request_for(server.url("/c"), "GET", "", "", "mine=1"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    const auto sent_again = requests[1].lines_named("Cookie");
    ASSERT_EQ(sent_again.size(), 1u);
    EXPECT_NE(sent_again[0].find("theme=dark"), std::string::npos);
    // find and rfind agree only when "theme=dark" occurs once in the Cookie line.
    EXPECT_EQ(sent_again[0].find("theme=dark"), sent_again[0].rfind("theme=dark"));
    EXPECT_NE(sent_again[0].find("lang=zh"), std::string::npos);
    EXPECT_EQ(requests[2].lines_named("Cookie"), std::vector<std::string>{"Cookie: mine=1"});
}

TEST_F(HttpExchange, LongHeaderBlocksAreReadWhole) {
    std::string many_cookies;
    // 200 Set-Cookie lines with distinct names, so all 200 stay separate entries in the store.
    for (int i = 0; i < 200; ++i)
        many_cookies += "Set-Cookie: c" + std::to_string(i) + "=v" + std::to_string(i) + "; path=/\r\n";
    std::string big_block;
    // 100 lines of over 1,000 bytes each put more than 100,000 bytes ahead of the last Set-Cookie
    // line, checked below.
    for (int i = 0; i < 100; ++i)
        big_block += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
    LocalHttpServer server([&](const ReceivedRequest& r, auto& c) {
        if (r.target == "/cookies")
            c.send(http_response("200 OK", many_cookies, "body"));
        else
            c.send(http_response("200 OK", big_block + "Set-Cookie: last=1; path=/\r\n", "body"));
    });

    const RequestSlots cookies = exchange(request_for(server.url("/cookies")));
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "c" + std::to_string(i) + "=v" + std::to_string(i) + ";";
    EXPECT_EQ(cookies[slot::kReceivedCookies], expected);
    EXPECT_NE(cookies[slot::kRawHeaders].find(many_cookies), std::string::npos);
    EXPECT_EQ(CookieStore::instance().cookies().size(), 200u);

    const RequestSlots big = exchange(request_for(server.url("/big")));
    EXPECT_GT(big[slot::kRawHeaders].size(), 100'000u);
    EXPECT_NE(big[slot::kRawHeaders].find(big_block), std::string::npos);
    // Only the cookie after the filler is received, showing the header block was not cut short.
    EXPECT_EQ(big[slot::kReceivedCookies], "last=1;");
    EXPECT_EQ(big[slot::kBody], "body");
}

TEST_F(HttpExchange, ProxySlotCarriesPlainRequestsThroughTheProxy) {
    LocalHttpServer proxy(
        [](const ReceivedRequest&, auto& c) { c.send(http_response("200 OK", "", "via proxy")); });
    RequestSlots in = request_for("http://hostone:8080/a?b=1");
    in[slot::kProxy] = "127.0.0.1:" + std::to_string(proxy.port());
    const RequestSlots out = exchange(in);
    EXPECT_EQ(out[slot::kBody], "via proxy");
    ASSERT_EQ(proxy.request_count(), 1u);
    // Through a proxy the request target is the whole absolute URL, and hostone is never looked
    // up; the proxy answers for it.
    EXPECT_EQ(proxy.requests()[0].target, "http://hostone:8080/a?b=1");
}

TEST_F(HttpExchange, FailuresLeaveAnEmptyBody) {
    // Unreadable record: nothing is written back.
    MemoryFile file;
    file.write_text("not a record");
    http_exchange(file);
    // A record that cannot be read leaves the file exactly as it was.
    EXPECT_EQ(file.contents(), "not a record");

    // No host (the URL parser refuses it): the failure ending sets only the body.
    RequestSlots in = request_for("http://:8/x");
    // The body slot is filled beforehand so the test shows the failure empties it, while the
    // method slot comes back as written.
    in[slot::kBody] = "http://:8/x";
    const RequestSlots out = exchange(in);
    EXPECT_EQ(out[slot::kBody], "");
    EXPECT_EQ(out[slot::kMethod], "GET");

    // Refused connection: no body, no headers, no cookies.
    test::RefusedPort refused;
    const RequestSlots none =
        exchange(request_for("http://127.0.0.1:" + std::to_string(refused.port()) + "/"));
    EXPECT_EQ(none[slot::kBody], "");
    EXPECT_EQ(none[slot::kRawHeaders], "");
    EXPECT_EQ(none[slot::kReceivedCookies], "");
}

}  // namespace
}  // namespace tolvani
