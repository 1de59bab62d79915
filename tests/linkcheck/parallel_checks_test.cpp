// The scheduler of checks side by side: how many at once, on one host, in which order the
// verdicts come, links given twice, and a stop.
#include "linkcheck/parallel_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace tolvani {
namespace {

TEST(LinkHost, TheHostTheFetchConnectsToInLowerCase) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://Pan.Baidu.com/s/1", "pan.baidu.com"},
        {"https://a.example:8443/x?y", "a.example"},
        {"user@b.example/path", "b.example"},
        {"http://user:pw@b.example:81/s/x", "b.example"},  // user information is never the host
        {"http://x.example/?to=http://user@b.example/", "x.example"},
        {"http://[::1]:8080/s/x", "[::1]"},
        {"http://%62.example/s", "b.example"},
        {"c.example?q=1", "c.example"},
        {"http://a@b@c/", ""},  // refused by the parser
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(link_host(c.url), c.host) << c.url;
}

StartThread on(ThreadGroup& threads) {
    return [&threads](std::function<void()> routine) { return threads.start(std::move(routine)); };
}

// Records how many checks run at once, in all and on each host; later links finish first.
class Recorder {
  public:
    LinkVerdict check(const std::string& url) {
        const std::string host = link_host(url);
        {
            std::lock_guard lock(mutex_);
            ++checked_[url];
            most_on_host_[host] = std::max(most_on_host_[host], ++running_[host]);
            most_all_ = std::max(most_all_, ++running_all_);
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(40 - 3 * std::stoi(url.substr(url.rfind('/') + 1))));
        {
            std::lock_guard lock(mutex_);
            --running_[host];
            --running_all_;
        }
        LinkVerdict verdict;
        verdict.state = LinkState::Exists;
        verdict.http_status = std::stoi(url.substr(url.rfind('/') + 1));  // tells the verdicts apart
        return verdict;
    }

    std::mutex mutex_;
    std::map<std::string, int> checked_, running_, most_on_host_;
    int running_all_ = 0, most_all_ = 0;
};

// Twelve links on three hosts, the sixth given again at the end, checked four at a time:
// never more than two at once on a host, never more than four in all, each distinct link
// checked once, and every index handed its own link's verdict once: in input order, or as
// the checks finish (then not in input order, since later links finish first).
TEST(ParallelChecks, LimitsEachHostChecksEachLinkOnceAndHandsOverInEitherOrder) {
    std::vector<std::string> urls;
    for (int i = 0; i < 12; ++i)
        urls.push_back("http://h" + std::to_string(i % 3) + ".example/" + std::to_string(i));
    urls.push_back(urls[5]);

    for (const VerdictOrder order : {VerdictOrder::InputOrder, VerdictOrder::AsFinished}) {
        SCOPED_TRACE(order == VerdictOrder::InputOrder ? "input order" : "as finished");
        Recorder recorder;
        std::vector<std::pair<std::size_t, int>> handed;  // index, the verdict's tag
        ThreadGroup threads;
        const bool whole = run_parallel_checks(
            on(threads), urls, 4, order, [&](const std::string& url) { return recorder.check(url); },
            [&](std::size_t index, const LinkVerdict& verdict) {
                handed.emplace_back(index, verdict.http_status);
            });
        threads.wait_all();

        EXPECT_TRUE(whole);
        ASSERT_EQ(handed.size(), urls.size());
        std::vector<std::size_t> indexes;
        for (const auto& [index, tag] : handed) {
            EXPECT_EQ(tag, std::stoi(urls[index].substr(urls[index].rfind('/') + 1))) << index;
            indexes.push_back(index);
        }
        std::vector<std::size_t> sorted = indexes;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());  // each index once
        EXPECT_EQ(indexes == sorted, order == VerdictOrder::InputOrder);
        EXPECT_EQ(recorder.checked_.size(), 12u);
        for (const auto& [url, times] : recorder.checked_) EXPECT_EQ(times, 1) << url;
        for (const auto& [host, most] : recorder.most_on_host_) EXPECT_LE(most, kPerHostLimit) << host;
        EXPECT_LE(recorder.most_all_, 4);
        EXPECT_GE(recorder.most_all_, 3);  // the checks did run side by side, beyond one host's two
    }
}

TEST(ParallelChecks, AStopEndsTheWaitsWithoutHandingOverTheRest) {
    const std::vector<std::string> urls = {"http://one.example/1", "http://one.example/2",
                                           "http://one.example/3",
                                           "http://one.example/4"};  // one host: two at a time
    std::atomic<int> started{0};
    std::atomic<bool> whole{true};
    std::vector<std::size_t> handed;
    ThreadGroup threads;
    threads.start([&] {
        whole = run_parallel_checks(
            on(threads), urls, 4, VerdictOrder::AsFinished,
            [&](const std::string&) {
                ++started;
                interruptible_sleep(std::chrono::seconds(30));
                return LinkVerdict{};
            },
            [&](std::size_t index, const LinkVerdict&) { handed.push_back(index); });
    });
    while (started.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto asked = std::chrono::steady_clock::now();
    threads.stop_and_join();  // the sleeps and the waits for the host honour the stop
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(started.load(), 2);
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(whole.load());
}

}  // namespace
}  // namespace tolvani
