#include "web/fetch_chain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/threads.h"
#include "tests/web/exchanges_end.h"
#include "tests/web/local_http_server.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;
using test::expect_abandoned_exchanges_end;
using test::http_response;
using test::LocalHttpServer;
using test::ReceivedRequest;

// Answers "/pN" with "page N" after a short pause, except the pages named to stall, which
// get no answer. It counts the requests that came while an answer before them had not
// started: none can, when each page is asked for once the one before it has arrived.
class PageServer {
  public:
    explicit PageServer(std::vector<std::string> stalling = {})
        : stalling_(std::move(stalling)),
          server_([this](const ReceivedRequest& r, auto& c) { answer(r, c); }) {}

    std::string url(int page) const { return server_.url("/p" + std::to_string(page)); }
    LocalHttpServer& server() { return server_; }
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const ReceivedRequest& r : server_.requests()) out.push_back(r.target);
        return out;
    }
    int asked_too_early() const {
        std::lock_guard lock(mutex_);
        return asked_too_early_;
    }

  private:
    template <typename Connection>
    void answer(const ReceivedRequest& r, Connection& c) {
        {
            std::lock_guard lock(mutex_);
            if (unanswered_ > 0) ++asked_too_early_;
            ++unanswered_;
        }
        for (const std::string& stall : stalling_)
            if (r.target == stall) return c.hold_until_shutdown();
        if (!c.pause(20ms)) return;
        {
            std::lock_guard lock(mutex_);
            --unanswered_;
        }
        c.send(http_response("200 OK", "", "page " + r.target.substr(2)));
    }

    std::vector<std::string> stalling_;
    mutable std::mutex mutex_;
    int unanswered_ = 0;
    int asked_too_early_ = 0;
    LocalHttpServer server_;
};

// The URLs a chain builds, counted.
struct UrlBook {
    explicit UrlBook(const PageServer& pages) : pages_(pages) {}
    FetchChain::UrlOfPage builder() {
        return [this](int page) {
            ++built;
            return pages_.url(page);
        };
    }
    std::atomic<int> built{0};

  private:
    const PageServer& pages_;
};

// While the caller reads page n, pages n + 1 and n + 2 travel, each asked for once the one
// before it has arrived; the next waits until the caller comes for page n + 1.
TEST(FetchChain, PagesAreAskedForOneAfterAnotherUpToTwoAheadOfTheCaller) {
    PageServer pages;
    UrlBook urls(pages);
    FetchChain chain(5, urls.builder());
    EXPECT_EQ(chain.wait(1), "page 1");
    // The caller reads page 1 for a while; two more pages come meanwhile, and no third.
    ASSERT_TRUE(pages.server().wait_for_requests(3));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(pages.targets(), (std::vector<std::string>{"/p1", "/p2", "/p3"}));
    EXPECT_EQ(chain.wait(2), "page 2");
    ASSERT_TRUE(pages.server().wait_for_requests(4));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(pages.server().request_count(), 4u);
    for (int page = 3; page <= 5; ++page) {
        EXPECT_EQ(chain.wait(page), "page " + std::to_string(page));
        EXPECT_EQ(chain.outcome(page).http_status, 200);
        EXPECT_FALSE(chain.outcome(page).timed_out);
    }
    EXPECT_EQ(pages.targets(), (std::vector<std::string>{"/p1", "/p2", "/p3", "/p4", "/p5"}));
    EXPECT_EQ(pages.asked_too_early(), 0);
    EXPECT_EQ(urls.built, 5);
    EXPECT_EQ(chain.wait(6), "");  // not a page of the chain
    EXPECT_EQ(pages.server().request_count(), 5u);
}

// A page count as large as a typed number can be takes no room up front: the chain starts
// as any other and only the pages started take room.
TEST(FetchChain, AChainOfTheLargestPageCountStartsAsAnyOther) {
    PageServer pages;
    UrlBook urls(pages);
    {
        FetchChain chain([] { return std::numeric_limits<int>::max(); }, urls.builder());
        EXPECT_EQ(chain.begin(), std::numeric_limits<int>::max());
        EXPECT_EQ(chain.wait(1), "page 1");
        ASSERT_TRUE(pages.server().wait_for_requests(3));
    }
    expect_abandoned_exchanges_end();
    EXPECT_LE(pages.server().request_count(), 3u);
}

TEST(FetchChain, APageGivenUpAtItsLimitLetsTheNextBeAskedFor) {
    set_omitted_time_limit_for_tests(500);
    PageServer pages({"/p2"});
    UrlBook urls(pages);
    {
        FetchChain chain(3, urls.builder());
        EXPECT_EQ(chain.wait(1), "page 1");
        EXPECT_EQ(chain.wait(2), fetch_timeout_message());
        EXPECT_TRUE(chain.outcome(2).timed_out);
        EXPECT_EQ(chain.wait(3), "page 3");
        EXPECT_TRUE(chain.outcome(2).timed_out);  // an earlier page's outcome stays where it was
        EXPECT_FALSE(chain.outcome(3).timed_out);
        EXPECT_FALSE(chain.outcome(4).timed_out);  // no such page
        EXPECT_EQ(pages.targets(), (std::vector<std::string>{"/p1", "/p2", "/p3"}));
    }
    set_omitted_time_limit_for_tests(0);
    expect_abandoned_exchanges_end();
}

TEST(FetchChain, DroppingItStopsThePageTravellingAndAsksForNoMore) {
    PageServer pages({"/p2"});
    UrlBook urls(pages);
    {
        FetchChain chain(5, urls.builder());
        EXPECT_EQ(chain.wait(1), "page 1");
        ASSERT_TRUE(pages.server().wait_for_requests(2));
    }
    expect_abandoned_exchanges_end();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pages.server().request_count(), 2u);
    EXPECT_EQ(urls.built, 2);
}

TEST(FetchChain, TheStopOfTheThreadThatMadeItEndsItsWait) {
    PageServer pages({"/p1"});
    UrlBook urls(pages);
    std::atomic<bool> returned{false};
    Bytes first = "not yet";
    ThreadGroup group;
    group.start([&] {
        FetchChain chain(3, urls.builder());
        first = chain.wait(1);
        EXPECT_TRUE(chain.outcome(1).stopped);
        EXPECT_EQ(chain.wait(2), "");  // the stopped thread asks for nothing more
        returned = true;
    });
    ASSERT_TRUE(pages.server().wait_for_requests(1));
    group.stop_and_join();  // hangs here if the wait ignores the stop
    EXPECT_TRUE(returned);
    EXPECT_EQ(first, "");
    expect_abandoned_exchanges_end();
    EXPECT_EQ(pages.server().request_count(), 1u);
}

// A chain handed on from another's last page: that page's exchange asks for its first page,
// with the page count of that moment, while nobody waits for either chain. A starter of a
// chain that is gone asks for nothing.
TEST(FetchChain, AChainStartedFromAnothersLastPageIsAskedForAtOnceWithTheCountOfThatMoment) {
    PageServer pages;
    UrlBook urls(pages);
    std::atomic<int> counted{0};
    std::atomic<int> count{0};
    FetchChain second(
        [&] {
            ++counted;
            return count.load();
        },
        [&](int page) { return pages.url(10 + page); });
    FetchChain first([] { return 2; }, urls.builder());
    ASSERT_TRUE(first.after_last_page(second.first_page_starter()));
    count = 2;  // what the second chain's count is once the first chain's last page arrives
    EXPECT_EQ(first.begin(), 2);
    ASSERT_TRUE(pages.server().wait_for_requests(4));
    EXPECT_EQ(pages.targets(), (std::vector<std::string>{"/p1", "/p2", "/p11", "/p12"}));
    EXPECT_EQ(pages.asked_too_early(), 0);
    count = 5;
    EXPECT_EQ(second.begin(), 2);  // begun already
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(second.wait(1), "page 11");
    EXPECT_EQ(second.wait(2), "page 12");
    EXPECT_EQ(first.wait(1), "page 1");
    EXPECT_EQ(first.wait(2), "page 2");
    EXPECT_FALSE(first.after_last_page([] {}));  // its last page is in: the caller hands on

    std::function<void()> starter;
    {
        FetchChain gone([] { return 1; }, [&](int page) { return pages.url(20 + page); });
        starter = gone.first_page_starter();
    }
    starter();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pages.server().request_count(), 4u);
}

}  // namespace
}  // namespace tolvani
