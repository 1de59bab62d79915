#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/threads.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;

TEST(ThreadGroup, WaitAllForReturnsWhenTheThreadsEndAndNotBefore) {
    ThreadGroup threads;
    std::atomic<bool> release{false};
    threads.start([&] {
        while (!release.load() && !stop_requested()) std::this_thread::sleep_for(1ms);
    });
    EXPECT_FALSE(threads.wait_all_for(30ms));  // still running: the wait gives up
    EXPECT_EQ(threads.running_count(), 1u);

    release.store(true);
    EXPECT_TRUE(threads.wait_all_for(std::chrono::milliseconds(60'000)));  // a hang would fail the test
    EXPECT_EQ(threads.running_count(), 0u);
    EXPECT_TRUE(ThreadGroup().wait_all_for(0ms));  // nothing to wait for
}

}  // namespace
}  // namespace tolvani
