/*
 * Runs fetch_page, tidy_url and start_fetch against local HTTP servers made per test, whose
 * handlers answer, stall, drip, redirect or reset by request target. Each fixture test starts from
 * an empty CookieStore, which the whole process shares. Results are judged by the bytes returned,
 * by the FetchOutcome and the received headers or cookies written through FetchOptions pointers,
 * and by the server's own record of requests and connections. Tests that leave an exchange
 * stalled, stopped or dropped end with expect_abandoned_exchanges_end, which waits up to five
 * seconds for the running exchange count to reach zero.
 */
#include "web/fetch_page.h"

#include <gtest/gtest.h>

#include "base/threads.h"
#include "tests/support/gbk_literal.h"
#include "tests/web/exchanges_end.h"
#include "tests/web/local_http_server.h"
#include "tests/web/test_names.h"
#include "web/cookie_store.h"
#include "web/exchange_threads.h"
#include "web/internet.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;
using test::expect_abandoned_exchanges_end;
using test::G;
using test::http_response;
using test::LocalHttpServer;
using test::ReceivedRequest;

// Clears the process-wide cookie store before each test, so cookies from an earlier test play no
// part.
class FetchPage : public ::testing::Test {
  protected:
    void SetUp() override { CookieStore::instance().clear(); }
};

// The message is compared as GBK bytes: G turns the literal into GBK, and fetch_page returns this
// same text when a limit runs out.
TEST_F(FetchPage, TimeOutMessageIsGbk) {
    EXPECT_EQ(
        fetch_timeout_message(),
        G("超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时返回＂的值设置长一些。"));
}

TEST(TidyUrl, HttpIsPutInFrontUnlessTheSchemeIsThereInLowerCase) {
    struct Case {
        const char* url;
        const char* requested;
    };
    const Case cases[] = {
        {"http://h/a", "http://h/a"},
        {"https://h/a", "https://h/a"},
        {"hostone/a", "http://hostone/a"},
        {"127.0.0.1:8080/a", "http://127.0.0.1:8080/a"},
        {"HTTP://hostone", "http://HTTP://hostone"},
        {"Https://h/a", "http://Https://h/a"},
        {"ftp://h/a", "http://ftp://h/a"},
        {"http:/h", "http://http:/h"},
        {"", "http://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(tidy_url(c.url), c.requested);
    }
}

// How each kind of ending shows in the outcome, beside the bytes.
TEST_F(FetchPage, OutcomeOfEachEnding) {
    LocalHttpServer server([](const ReceivedRequest& r, auto& c) {
        if (r.target == "/missing")
            c.send(http_response("404 Not Found", "", "missing page"));
        else if (r.target == "/stall")
            c.hold_until_shutdown();
        else
            c.send(http_response("200 OK", "", "the page"));
    });
    // refused.port() gives the address of the refused case, which must end as ConnectFailed with
    // no status.
    test::RefusedPort refused;
    const std::string refused_url = "http://127.0.0.1:" + std::to_string(refused.port()) + "/";
    // test::kUnknownName gives the host of the NameNotFound case.
    const std::string unknown_url = "http://" + std::string(test::kUnknownName) + ":80/";

    // The expected ending of one URL: the bytes returned, the two flags, the error, the HTTP
    // status and the final URL.
    struct Case {
        const char* name;
        std::string url;
        Bytes bytes;
        bool timed_out;
        bool transfer_failed;
        TransferError error;
        int http_status;
        std::string final_url;
    };
    // Status stays 0 wherever no response came; the final URL is the one asked for when a
    // connection was tried and failed, and empty when the limit ran out or the URL was refused
    // before any connection. The stalled case returns the timeout message with timed_out and
    // transfer_failed both set.
    const Case cases[] = {
        {"page", server.url("/page"), "the page", false, false, TransferError::None, 200,
         server.url("/page")},
        {"not found", server.url("/missing"), "missing page", false, false, TransferError::None, 404,
         server.url("/missing")},
        {"refused", refused_url, "", false, true, TransferError::ConnectFailed, 0, refused_url},
        {"unknown name", unknown_url, "", false, true, TransferError::NameNotFound, 0, unknown_url},
        {"stalled", server.url("/stall"), fetch_timeout_message(), true, true, TransferError::TimedOut, 0,
         ""},
        {"empty url", "", "", false, true, TransferError::BadAddress, 0, ""},
        {"blank url", "  ", "", false, true, TransferError::BadAddress, 0, ""},
        // The URL parser refuses it: nothing is sent anywhere.
        {"unparsable url", "http://a@b@127.0.0.1:" + std::to_string(server.port()) + "/page", "", false, true,
         TransferError::BadUrl, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FetchOutcome outcome;
        outcome.http_status = -1;  // every field is written, whatever it held
        outcome.final_url = "stale";
        FetchOptions options;
        // One second keeps the stalled case short.
        options.time_limit_s = 1;
        options.outcome = &outcome;
        EXPECT_EQ(fetch_page(c.url, options), c.bytes);
        EXPECT_EQ(outcome.timed_out, c.timed_out);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(outcome.transfer_failed, c.transfer_failed);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.http_status, c.http_status);
        EXPECT_EQ(outcome.final_url, c.final_url);
    }
    expect_abandoned_exchanges_end();
}

TEST_F(FetchPage, PageWithOutputsAndResultKinds) {
    // The six UTF-8 bytes of the text kind 1 yields, then a zero byte and tail; the explicit
    // length keeps the zero inside the string.
    const std::string utf8_page = std::string("\xE4\xB8\xAD\xE6\x96\x87", 6) + std::string("\0tail", 5);
    const std::string big5_page = "\xA4\xA4\xB0\xEA";  // 中國
    LocalHttpServer server([&](const ReceivedRequest& r, auto& c) {
        if (r.target == "/big5")
            c.send(http_response("200 OK", "", big5_page));
        else
            c.send(http_response("200 OK", "Set-Cookie: sid=abc; path=/\r\n", utf8_page));
    });

    // Preset so the checks show both are written over, not appended to.
    Text headers = "untouched", cookies = "untouched";
    FetchOptions options;
    options.received_headers = &headers;
    options.received_cookies = &cookies;
    EXPECT_EQ(fetch_page(server.url("/utf8"), options), utf8_page);  // kind 0: every byte
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(headers.find("Set-Cookie: sid=abc; path=/\r\n"), std::string::npos);
    // Only the name and value of the Set-Cookie line reach the cookie text, closed by a semicolon;
    // the path attribute is left out.
    EXPECT_EQ(cookies, "sid=abc;");

    options.result_kind = 1;  // UTF-8 read up to the first zero byte, as GBK
    EXPECT_EQ(fetch_page(server.url("/utf8"), options), G("中文"));
    options.result_kind = 7;  // unknown kinds return the bytes
    EXPECT_EQ(fetch_page(server.url("/utf8"), options), utf8_page);
    // Kind 2 reads the page as Big5 and returns GBK, the traditional character of the page coming
    // back in the simplified form the literal shows.
    options.result_kind = 2;
    EXPECT_EQ(fetch_page(server.url("/big5"), options), G("中国"));
}

TEST_F(FetchPage, FetchesTakeUpTheOpenConnectionAndGetPastOneTheServerClosed) {
    LocalHttpServer server([&](const ReceivedRequest& r, auto& c) {
        c.send(http_response("200 OK", "", "page " + r.target));
        if (r.target == "/then-close") c.close_after();  // without saying so in the response
    });
    // /then-close makes the server close its connection after answering, so the loop passes
    // through a kept connection that is gone; the counts below show /c got its page with no
    // request lost.
    for (const char* path : {"/a", "/b", "/then-close", "/c", "/d"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fetch_page(server.url(path)), std::string("page ") + path);
    }
    EXPECT_EQ(server.request_count(), 5u);
    EXPECT_EQ(server.connection_count(), 2u);  // one before the server closed, one after
}

TEST_F(FetchPage, RequestRecordFromTheOptions) {
    LocalHttpServer server(
        [](const ReceivedRequest&, auto& c) { c.send(http_response("200 OK", "", "ok")); });
    FetchOptions post;
    // Method 1 sends a POST, as requests[0] shows.
    post.method = 1;
    post.headers = "X-Test: 1\r\n";
    // A body holding a zero byte, its length given so all four bytes are sent and checked at the
    // server.
    post.post_body = std::string("a=\0b", 4);
    post.cookies = "k=v";
    EXPECT_EQ(fetch_page(server.url("/post"), post), "ok");

    // No scheme: "http://" is put in front.
    EXPECT_EQ(fetch_page("127.0.0.1:" + std::to_string(server.port()) + "/a"), "ok");
    // A blank URL returns an empty result and sends nothing: the server records only two requests.
    EXPECT_EQ(fetch_page("   "), "");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, std::string("a=\0b", 4));
    EXPECT_EQ(requests[0].lines_named("X-Test"), std::vector<std::string>{"X-Test: 1"});
    EXPECT_EQ(requests[0].lines_named("Cookie"), std::vector<std::string>{"Cookie: k=v"});
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/a");
}

TEST_F(FetchPage, ErrorStatusesAndRedirects) {
    LocalHttpServer server([](const ReceivedRequest& r, auto& c) {
        if (r.target == "/404")
            c.send(http_response("404 Not Found", "", "missing page"));
        else if (r.target == "/500")
            c.send(http_response("500 Internal Server Error", "", "broken page"));
        else if (r.target == "/moved")
            c.send(http_response("302 Found", "Location: /target\r\n", "moved"));
        else if (r.target == "/loop")
            c.send(http_response("302 Found", "Location: /loop\r\n", "loop"));
        else
            c.send(http_response("200 OK", "", "target page"));
    });
    EXPECT_EQ(fetch_page(server.url("/404")), "missing page");
    EXPECT_EQ(fetch_page(server.url("/500")), "broken page");

    Text headers;
    FetchOptions follow;
    follow.received_headers = &headers;
    EXPECT_EQ(fetch_page(server.url("/moved"), follow), "target page");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;  // the final response's headers only

    // A copy of follow, so the same headers text is written again.
    FetchOptions stay = follow;
    stay.follow_redirects = false;
    EXPECT_EQ(fetch_page(server.url("/moved"), stay), "moved");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 302 Found\r\n"));
    EXPECT_NE(headers.find("Location: /target\r\n"), std::string::npos);

    const std::size_t before = server.request_count();
    FetchOptions loop;
    loop.time_limit_s = 30;
    // With a 30 s limit the loop must end on the redirect limit, not the time limit, so the result
    // is not the timeout message and at most 25 requests reach the server.
    const Bytes looped = fetch_page(server.url("/loop"), loop);
    EXPECT_NE(looped, fetch_timeout_message());
    EXPECT_LE(server.request_count() - before, 25u);  // the redirect limit ends the loop
}

TEST_F(FetchPage, EmptyBodyStillDeliversHeadersAndCookies) {
    LocalHttpServer server([](const ReceivedRequest&, auto& c) {
        c.send(http_response("204 No Content", "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n", ""));
    });
    Text headers, cookies;
    FetchOptions options;
    options.received_headers = &headers;
    options.received_cookies = &cookies;
    options.result_kind = 1;
    EXPECT_EQ(fetch_page(server.url(), options), "");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 204 No Content\r\n"));
    EXPECT_EQ(cookies, "a=1;;");
}

TEST_F(FetchPage, LimitPassesWhileTheServerStays) {
    LocalHttpServer silent([](const ReceivedRequest&, auto& c) { c.hold_until_shutdown(); });
    LocalHttpServer drip([](const ReceivedRequest&, auto& c) {
        // drip sends a header promising 10 bytes, then one byte a second, so the body would take
        // about ten seconds; the 1 s limit ends the fetch while bytes still arrive.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
        for (int i = 0; i < 10 && c.send("x"); ++i)
            if (!c.pause(1s)) return;
    });
    for (LocalHttpServer* server : {&silent, &drip}) {
        Text headers = "untouched", cookies = "untouched";
        FetchOptions options;
        options.time_limit_s = 1;
        options.result_kind = 1;
        options.received_headers = &headers;
        options.received_cookies = &cookies;
        EXPECT_EQ(fetch_page(server->url(), options), fetch_timeout_message());
        // A fetch cut off by its limit leaves the header and cookie outputs as they were.
        EXPECT_EQ(headers, "untouched");
        EXPECT_EQ(cookies, "untouched");
        // One request each: the fetch is not tried again after the limit.
        EXPECT_EQ(server->request_count(), 1u);
    }
    expect_abandoned_exchanges_end();

    // A limit of 0 runs out at once.
    FetchOptions none;
    none.time_limit_s = 0;
    EXPECT_EQ(fetch_page(silent.url(), none), fetch_timeout_message());
    // A negative limit also runs out at once.
    none.time_limit_s = -5;
    EXPECT_EQ(fetch_page(silent.url(), none), fetch_timeout_message());
}

TEST_F(FetchPage, BrokenConnections) {
    const std::string sent(100, 'p');
    LocalHttpServer reset([&](const ReceivedRequest&, auto& c) {
        // A header promising 1000 bytes, 100 of them sent, then a reset after 100 ms.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + sent);
        c.pause(100ms);
        c.reset();
    });
    // What arrived before the reset is kept, and the outcome says the transfer broke.
    FetchOutcome outcome;
    FetchOptions with_outcome;
    with_outcome.outcome = &outcome;
    EXPECT_EQ(fetch_page(reset.url(), with_outcome), sent);
    EXPECT_TRUE(outcome.transfer_failed);
    EXPECT_FALSE(outcome.timed_out);

    test::RefusedPort refused;
    Text headers = "untouched";
    FetchOptions options;
    options.received_headers = &headers;
    // A refused connection returns nothing and sets the headers text to empty, where a timed-out
    // fetch left it untouched.
    EXPECT_EQ(fetch_page("http://127.0.0.1:" + std::to_string(refused.port()) + "/", options), "");
    EXPECT_EQ(headers, "");
}

TEST_F(FetchPage, StopRequestEndsAWaitingFetchAtOnce) {
    LocalHttpServer silent([](const ReceivedRequest&, auto& c) { c.hold_until_shutdown(); });
    std::atomic<bool> returned{false};
    Bytes result = "not yet";
    ThreadGroup group;
    group.start([&] {
        result = fetch_page(silent.url());  // 60 s limit
        returned = true;
    });
    ASSERT_TRUE(silent.wait_for_requests(1));
    group.stop_and_join();  // hangs here if the fetch ignores the stop request
    EXPECT_TRUE(returned);
    // A stopped fetch returns an empty result, not the timeout message.
    EXPECT_EQ(result, "");
    expect_abandoned_exchanges_end();

    // Already asked to stop: nothing is fetched.
    ThreadGroup stopped;
    std::atomic<bool> go{false};
    Bytes second = "not yet";
    ThreadHandle handle = stopped.start([&] {
        while (!stop_requested()) std::this_thread::sleep_for(1ms);
        second = fetch_page(silent.url());
        go = true;
    });
    handle.request_stop();
    stopped.stop_and_join();
    EXPECT_TRUE(go);
    EXPECT_EQ(second, "");
    // Still one request, the stalled one above: the stopped fetch sent nothing.
    EXPECT_EQ(silent.request_count(), 1u);
}

// A fetch stopped while its host name is still being looked up ends its exchange too: the
// exchange does not wait for the lookup, however long the name server takes.
TEST_F(FetchPage, StopDuringAHangingLookupEndsTheExchange) {
    std::atomic<bool> returned{false};
    ThreadGroup group;
    group.start([&] {
        fetch_page("http://" + std::string(test::kHangingName) + "/");
        returned = true;
    });
    // Waits until the lookup is under way before stopping the thread, failing if it has not
    // started within 10 s.
    ASSERT_TRUE(test::wait_for_hanging_lookup(10s));
    group.stop_and_join();
    EXPECT_TRUE(returned);
    expect_abandoned_exchanges_end();  // before the lookup is let go
    // The lookups are let go only after the exchange count reached zero, so the count cannot have
    // fallen because a lookup finished.
    test::release_hanging_lookups();
}

// The time a thread spends in fetch_page adds up on that thread alone.
TEST_F(FetchPage, FetchTimeAddsUpOnTheFetchingThread) {
    LocalHttpServer slow([](const ReceivedRequest&, auto& c) {
        c.pause(50ms);
        c.send(http_response("200 OK", "", "late"));
    });
    // Two fetches of a page the server holds back 50 ms each add at least 100 ms to this thread's
    // total.
    const auto before = fetch_time_of_this_thread();
    EXPECT_EQ(fetch_page(slow.url()), "late");
    EXPECT_EQ(fetch_page(slow.url()), "late");
    EXPECT_GE(fetch_time_of_this_thread() - before, 100ms);
    // Starts at -1 so the check fails unless the new thread wrote it; a thread that never fetched
    // reports 0.
    std::chrono::nanoseconds elsewhere{-1};
    std::thread([&] { elsewhere = fetch_time_of_this_thread(); }).join();
    EXPECT_EQ(elsewhere.count(), 0);
}

// A started fetch travels while its caller works: a page that arrived within the limit is
// in time however late it is waited for, and one dropped unwaited is stopped.
TEST_F(FetchPage, StartedFetchIsJudgedByWhenThePageArrived) {
    LocalHttpServer server([](const ReceivedRequest& r, auto& c) {
        if (r.target == "/stall")
            c.hold_until_shutdown();
        else
            c.send(http_response("200 OK", "", "the page"));
    });
    FetchOutcome outcome;
    FetchOptions options;
    options.time_limit_s = 1;
    options.outcome = &outcome;
    StartedFetch started = start_fetch(server.url("/page"), options);
    ASSERT_TRUE(server.wait_for_requests(1));
    std::this_thread::sleep_for(1500ms);  // the caller is busy past the limit
    EXPECT_EQ(started.wait(), "the page");
    // timed_out stays false: the page arrived within the 1 s limit, and the 1.5 s the caller spent
    // before waiting does not count.
    EXPECT_FALSE(outcome.timed_out);
    // The outcome is both returned by started.outcome() and written through options.outcome.
    EXPECT_EQ(started.outcome().http_status, 200);
    EXPECT_EQ(outcome.http_status, 200);
    EXPECT_EQ(started.wait(), "");  // answered once

    {
        StartedFetch dropped = start_fetch(server.url("/stall"));  // 60 s limit
        ASSERT_TRUE(server.wait_for_requests(2));
        // The stalled exchange counts as running while its StartedFetch is alive; leaving the
        // scope destroys it and must stop the exchange.
        EXPECT_EQ(running_exchange_count(), 1u);
    }
    expect_abandoned_exchanges_end();

    // One replaced by the next is stopped the same way.
    StartedFetch next = start_fetch(server.url("/stall"));
    ASSERT_TRUE(server.wait_for_requests(3));
    // Assigning a new fetch over next stops the stalled one it held, as
    // expect_abandoned_exchanges_end checks below.
    next = start_fetch(server.url("/page"));
    EXPECT_EQ(next.wait(), "the page");
    expect_abandoned_exchanges_end();
    // A default-constructed StartedFetch returns an empty result from wait.
    EXPECT_EQ(StartedFetch().wait(), "");
}

}  // namespace
}  // namespace tolvani
