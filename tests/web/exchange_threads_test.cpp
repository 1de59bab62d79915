#include "web/exchange_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tolvani {
namespace {

using namespace std::chrono_literals;

// What the exchanges of a test saw, and a wait for the last of them.
struct Seen {
    void note(std::thread::id& where) {
        std::lock_guard lock(mutex);
        where = std::this_thread::get_id();
        ++ran;
        changed.notify_all();
    }
    bool wait_for_runs(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return ran >= count; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    int ran = 0;
    std::thread::id first, next, second_next;
    std::atomic<bool> first_returned{false};
    std::atomic<bool> next_saw_first_returned{false};
    std::atomic<bool> next_saw_stop{false};
};

TEST(ExchangeThreads, TheNextExchangeOfARowRunsOnTheSameThreadOnceTheFirstHasReturned) {
    Seen seen;
    ASSERT_TRUE(start_exchange(
        [&] {
            seen.note(seen.first);
            start_exchange_next(
                [&] {
                    seen.next_saw_first_returned = seen.first_returned.load();
                    seen.note(seen.next);
                },
                std::stop_source());
            // A second one is not the next of this thread: another takes it now.
            start_exchange_next([&] { seen.note(seen.second_next); }, std::stop_source());
            ASSERT_TRUE(seen.wait_for_runs(2));
            seen.first_returned = true;
        },
        std::stop_source()));
    ASSERT_TRUE(seen.wait_for_runs(3));
    EXPECT_EQ(seen.next, seen.first);
    EXPECT_TRUE(seen.next_saw_first_returned);
    EXPECT_NE(seen.second_next, seen.first);

    // Outside an exchange it starts one like start_exchange().
    Seen alone;
    ASSERT_TRUE(start_exchange_next([&] { alone.note(alone.first); }, std::stop_source()));
    ASSERT_TRUE(alone.wait_for_runs(1));
    EXPECT_NE(alone.first, std::this_thread::get_id());
}

// A thread that has finished its exchange watches for the next one a while before it
// sleeps, and is then not woken for a task it is about to see. Whenever the next exchange
// comes (at once, as the watch ends, long after), and from two callers at a time, it runs.
TEST(ExchangeThreads, AnExchangeStartedWhileAThreadWatchesOrAsItStopsWatchingRuns) {
    for (const auto gap : {0us, 200us, 450us, 500us, 550us, 1000us, 3000us}) {
        SCOPED_TRACE(gap.count());
        Seen seen;
        std::thread::id where;
        const auto start_from = [&](int exchanges) {
            for (int k = 0; k < exchanges; ++k) {
                const int before = [&] {
                    std::lock_guard lock(seen.mutex);
                    return seen.ran;
                }();
                ASSERT_TRUE(start_exchange([&] { seen.note(where); }, std::stop_source()));
                ASSERT_TRUE(seen.wait_for_runs(before + 1));
                std::this_thread::sleep_for(gap);
            }
        };
        start_from(10);
        std::thread other([&] { start_from(10); });
        start_from(10);
        other.join();
        EXPECT_TRUE(seen.wait_for_runs(30));
    }
}

TEST(ExchangeThreads, TheNextOfAnExchangeRunningAtShutDownRunsStopped) {
    Seen seen;
    std::atomic<bool> release{false};
    ASSERT_TRUE(start_exchange(
        [&] {
            seen.note(seen.first);
            std::stop_source stop;
            start_exchange_next(
                [&, token = stop.get_token()] {
                    seen.next_saw_stop = token.stop_requested();
                    seen.note(seen.next);
                },
                stop);
            while (!release) std::this_thread::sleep_for(1ms);
        },
        std::stop_source()));
    ASSERT_TRUE(seen.wait_for_runs(1));
    std::thread closing([] { end_exchange_threads(5s); });
    std::this_thread::sleep_for(50ms);  // the pool is closing while the first still runs
    release = true;
    closing.join();
    ASSERT_TRUE(seen.wait_for_runs(2));
    EXPECT_TRUE(seen.next_saw_stop);
    EXPECT_EQ(running_exchange_count(), 0u);
}

}  // namespace
}  // namespace tolvani
