#include "app/cli/parallel_checks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace tolvani::cli {
namespace {

TEST(LinkHost, TakesTheHostPartInLowerCase) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://Pan.Baidu.com/s/1", "pan.baidu.com"},
        {"https://a.example:8443/x?y", "a.example"},
        {"user@b.example/path", "b.example"},
        {"c.example?q=1", "c.example"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(link_host(c.url), c.host) << c.url;
}

// Twelve links on three hosts, checked four at a time: never more than two at once on a
// host, never more than four in all, and every result handed over in input order.
TEST(ParallelChecks, LimitsEachHostAndDeliversInInputOrder) {
    std::vector<std::string> urls;
    for (int i = 0; i < 12; ++i)
        urls.push_back("http://h" + std::to_string(i % 3) + ".example/" + std::to_string(i));

    std::mutex mutex;
    std::map<std::string, int> running, most_on_host;
    int running_all = 0, most_all = 0;
    std::vector<std::size_t> delivered;
    ThreadGroup threads;
    start_parallel_checks(
        threads, urls, 4,
        [&](const std::string& url) {
            const std::string host = link_host(url);
            {
                std::lock_guard lock(mutex);
                most_on_host[host] = std::max(most_on_host[host], ++running[host]);
                most_all = std::max(most_all, ++running_all);
            }
            // Later links finish first, so delivery order is not finishing order.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(40 - 3 * std::stoi(url.substr(url.rfind('/') + 1))));
            {
                std::lock_guard lock(mutex);
                --running[host];
                --running_all;
            }
            LinkVerdict verdict;
            verdict.state = LinkState::Exists;
            return verdict;
        },
        [&](std::size_t index, const LinkVerdict&) { delivered.push_back(index); });
    threads.wait_all();

    std::vector<std::size_t> in_order(urls.size());
    for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
    EXPECT_EQ(delivered, in_order);
    for (const auto& [host, most] : most_on_host) EXPECT_LE(most, kPerHostLimit) << host;
    EXPECT_LE(most_all, 4);
    EXPECT_GE(most_all, 2);  // the checks did run side by side
}

TEST(ParallelChecks, AStopEndsTheWaitsWithoutDeliveringTheRest) {
    const std::vector<std::string> urls(6, "http://one.example/x");  // one host: two at a time
    std::atomic<int> started{0};
    std::vector<std::size_t> delivered;
    ThreadGroup threads;
    start_parallel_checks(
        threads, urls, 6,
        [&](const std::string&) {
            ++started;
            interruptible_sleep(std::chrono::seconds(30));
            return LinkVerdict{};
        },
        [&](std::size_t index, const LinkVerdict&) { delivered.push_back(index); });
    while (started.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threads.stop_and_join();  // returns promptly: the sleeps and the waits for the host honour the stop
    EXPECT_EQ(started.load(), 2);
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace tolvani::cli
