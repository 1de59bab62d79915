// The most of a page a fetch keeps: a page above kMaxBodyBytes stops growing there.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/web/local_http_server.h"
#include "web/fetch_page.h"
#include "web/internet.h"

namespace tolvani {
namespace {

using test::http_response;
using test::LocalHttpServer;
using test::ReceivedRequest;

// A page above the limit stops growing there: what came is kept, and the fetch failed.
TEST(PageSizeLimit, BodyIsCutAtTheLimit) {
    constexpr std::size_t kChunk = 1 << 20;
    std::atomic<std::size_t> sent{0};
    LocalHttpServer huge([&](const ReceivedRequest&, auto& c) {
        const std::size_t total = kMaxBodyBytes + 40 * kChunk;
        c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n");
        const std::string chunk(kChunk, 'b');
        for (std::size_t n = 0; n < total && c.send(chunk); n += kChunk) sent += kChunk;
        c.close_after();
    });
    FetchOutcome outcome;
    FetchOptions options;
    options.outcome = &outcome;
    const Bytes body = fetch_page(huge.url(), options);
    EXPECT_EQ(body.size(), kMaxBodyBytes);
    EXPECT_EQ(kMaxBodyBytes, 16u << 20);
    EXPECT_TRUE(outcome.transfer_failed);
    EXPECT_EQ(outcome.error, TransferError::TooLarge);
    EXPECT_EQ(transfer_error_code(outcome.error), "too-large");
    EXPECT_EQ(outcome.http_status, 200);
    // The exchange ended there: the server could not hand over the rest.
    EXPECT_LT(sent.load(), kMaxBodyBytes + 40 * kChunk);

    // A page of exactly the limit is whole.
    LocalHttpServer full([&](const ReceivedRequest&, auto& c) {
        c.send(http_response("200 OK", "", std::string(kMaxBodyBytes, 'f')));
    });
    const Bytes whole = fetch_page(full.url(), options);
    EXPECT_EQ(whole.size(), kMaxBodyBytes);
    EXPECT_FALSE(outcome.transfer_failed);
}

}  // namespace
}  // namespace tolvani
