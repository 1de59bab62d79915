// fetch_page hands the exchange its record and takes the response back in it; the
// straightforward way writes the record to a memory file, runs the exchange on a thread
// of its own over that file and reads the record back. Both must give the same page,
// headers, cookies and outcome, byte for byte.
#include <gtest/gtest.h>

#include <thread>

#include "base/memory_file.h"
#include "tests/web/local_http_server.h"
#include "web/cookie_store.h"
#include "web/fetch_page.h"
#include "web/http_exchange.h"
#include "web/request_slots.h"

namespace tolvani {
namespace {

using test::http_response;
using test::LocalHttpServer;
using test::ReceivedRequest;

// The fields compared between the two routes; the last four are copied from FetchOutcome on one
// route and from ExchangeOutcome on the other, so both fill the same shape.
struct Fetched {
    Bytes page;
    Text headers;
    Text cookies;
    bool transfer_failed = false;
    TransferError error = TransferError::None;
    int http_status = 0;
    std::string final_url;
};

// options is taken by value because its output pointers are set here; they point into f and
// outcome, both of which live until the return.
Fetched through_fetch_page(const std::string& url, FetchOptions options) {
    // Cleared on both routes so cookies kept by the previous case or route cannot change this
    // request's Cookie line.
    CookieStore::instance().clear();
    Fetched f;
    FetchOutcome outcome;
    options.received_headers = &f.headers;
    options.received_cookies = &f.cookies;
    options.outcome = &outcome;
    f.page = fetch_page(url, options);
    f.transfer_failed = outcome.transfer_failed;
    f.error = outcome.error;
    f.http_status = outcome.http_status;
    f.final_url = outcome.final_url;
    return f;
}

// Builds by hand the record fetch_page is expected to build: method 1 becomes "POST" and anything
// else, set or not, "GET"; unset options become empty slots and follow_redirects defaults to true.
Fetched through_a_memory_file(const std::string& url, const FetchOptions& options) {
    CookieStore::instance().clear();
    RequestSlots slots(kRequestSlotCount);
    slots[slot::kUrl] = tidy_url(url);
    slots[slot::kMethod] = options.method.value_or(0) == 1 ? "POST" : "GET";
    slots[slot::kProxy] = options.proxy.value_or(Text());
    slots[slot::kHeaders] = options.headers.value_or(Text());
    slots[slot::kPostBody] = options.post_body.value_or(Bytes());
    slots[slot::kCookies] = options.cookies.value_or(Text());
    slots[slot::kFollowRedirects] = to_text(options.follow_redirects.value_or(true));
    MemoryFile file;
    EXPECT_TRUE(file.write_data(slots));
    ExchangeOutcome outcome;
    // Joined before the file is touched again, so the exchange has finished writing the record
    // when it is read back.
    std::thread exchange([&] { http_exchange(file, {}, &outcome); });
    exchange.join();
    file.seek_to_start();
    RequestSlots back;
    EXPECT_TRUE(file.read_data(back));
    // The record written back must have exactly kRequestSlotCount slots, whatever size it had
    // going in.
    EXPECT_EQ(back.size(), kRequestSlotCount);
    Fetched f;
    f.page = back[slot::kBody];
    f.headers = bytes_to_text(back[slot::kRawHeaders]);
    f.cookies = bytes_to_text(back[slot::kReceivedCookies]);
    f.transfer_failed = outcome.transfer_failed;
    f.error = outcome.error;
    f.http_status = outcome.http_status;
    f.final_url = outcome.final_url;
    return f;
}

TEST(FetchRecord, SameAsThroughAMemoryFile) {
    // 1 << 20 is 1,048,576 bytes; /moved redirects here, so "redirect followed" also fetches this
    // megabyte.
    const std::string big(1 << 20, 'p');
    LocalHttpServer server([&](const ReceivedRequest& r, auto& c) {
        // The length-12 constructor keeps the NUL inside "before\0after", which a plain C-string
        // literal would cut at "before"; /cut resets the connection and any other target echoes
        // the method and body.
        if (r.target == "/zero")
            c.send(http_response("200 OK", "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n",
                                 std::string("before\0after", 12)));
        else if (r.target == "/missing")
            c.send(http_response("404 Not Found", "X-Long: " + std::string(5000, 'h') + "\r\n", "missing"));
        else if (r.target == "/moved")
            c.send(http_response("302 Found", "Location: /big\r\n", "moved"));
        else if (r.target == "/big")
            c.send(http_response("200 OK", "", big));
        else if (r.target == "/empty")
            c.send(http_response("204 No Content", "", ""));
        else if (r.target == "/cut")
            c.reset();
        else
            c.send(http_response("200 OK", "", r.method + " " + r.body));
    });
    // Kept alive for the whole loop so the "refused" case always hits a port nobody listens on.
    test::RefusedPort refused;

    FetchOptions plain;
    FetchOptions stay;
    // With redirects off, "redirect kept" gets the 302 and its body "moved" rather than /big.
    stay.follow_redirects = false;
    FetchOptions post;
    // 1 selects POST, as through_a_memory_file maps it; the body is 4 bytes with a NUL in the
    // middle.
    post.method = 1;
    post.headers = "X-Test: 1\r\n";
    post.post_body = std::string("a=\0b", 4);
    post.cookies = "k=v";
    const struct {
        const char* name;
        std::string url;
        FetchOptions options;
    } cases[] = {
        {"zero byte and cookies", server.url("/zero"), plain},
        {"not found, long header", server.url("/missing"), plain},
        {"redirect followed", server.url("/moved"), plain},
        {"redirect kept", server.url("/moved"), stay},
        {"a megabyte", server.url("/big"), plain},
        {"no content", server.url("/empty"), plain},
        {"connection reset", server.url("/cut"), plain},
        {"post", server.url("/echo"), post},
        {"refused", "http://127.0.0.1:" + std::to_string(refused.port()) + "/", plain},
        {"no host", "http:///x", plain},
    };
    // Each case runs fetch_page first and the memory file second; both clear the cookie store, so
    // neither route inherits cookies from the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fetched fast = through_fetch_page(c.url, c.options);
        const Fetched straight = through_a_memory_file(c.url, c.options);
        EXPECT_EQ(fast.page, straight.page);
        EXPECT_EQ(fast.headers, straight.headers);
        EXPECT_EQ(fast.cookies, straight.cookies);
        EXPECT_EQ(fast.transfer_failed, straight.transfer_failed);
        EXPECT_EQ(fast.error, straight.error);
        EXPECT_EQ(fast.http_status, straight.http_status);
        EXPECT_EQ(fast.final_url, straight.final_url);
    }
}

}  // namespace
}  // namespace tolvani
