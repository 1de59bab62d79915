/*
 * Checks a pool that hands out stacks from a given make function and, on give_back, keeps up to
 * kKept of them for reuse while freeing the rest with the given free function. Two global counters
 * record every make and free, so each test can see how many stacks the pool created and released.
 * A JitStackLease held thread_local takes a stack for its thread, and the second test shows that
 * stack going back to the pool when the thread ends.
 */
#include "regex/jit_stack_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <set>
#include <thread>
#include <vector>

namespace tolvani {
namespace {

// Stand-in stacks: distinct addresses, counted as they are made and freed.
std::atomic<int> made{0};
std::atomic<int> freed{0};

// Each call returns a fresh heap int, so every stack has a distinct address that the tests can
// compare.
void* make_stack() {
    ++made;
    return new int(0);
}

void free_stack(void* stack) {
    ++freed;
    delete static_cast<int*>(stack);
}

class JitStackPoolTest : public ::testing::Test {
  protected:
    // The counters are globals shared by every test, so each test resets them and counts only its
    // own stacks.
    void SetUp() override {
        made = 0;
        freed = 0;
    }
};

TEST_F(JitStackPoolTest, AStackGivenBackServesTheNextTakerAndOnlyAFewAreKept) {
    {
        JitStackPool pool(make_stack, free_stack);
        void* first = pool.take();
        pool.give_back(first);
        EXPECT_EQ(pool.take(), first);
        EXPECT_EQ(made, 1);

        std::vector<void*> held{first};
        // Together with first, this holds kKept + 2 distinct stacks, so giving them all back frees
        // exactly the 2 beyond kKept.
        for (std::size_t i = 1; i < JitStackPool::kKept + 2; ++i) held.push_back(pool.take());
        EXPECT_EQ(std::set<void*>(held.begin(), held.end()).size(), held.size());
        for (void* stack : held) pool.give_back(stack);
        EXPECT_EQ(freed, 2);  // the ones beyond kKept
        // A null stack is ignored: it is neither kept nor freed.
        pool.give_back(nullptr);
        EXPECT_EQ(freed, 2);
    }
    EXPECT_EQ(freed, made);  // the kept ones go with the pool
}

TEST_F(JitStackPoolTest, ThreadsOneAfterAnotherShareOneStackAndThreadsAtOnceNever) {
    JitStackPool pool(make_stack, free_stack);
    void* seen_first = nullptr;
    for (int i = 0; i < 5; ++i) {
        std::thread([&] {
            // Each thread takes its lease on first use and gives it back when the thread exits.
            // The threads are joined one at a time, so each finds the previous thread's stack
            // waiting in the pool.
            thread_local const JitStackLease lease(pool);
            if (!seen_first) seen_first = lease.get();
            EXPECT_EQ(lease.get(), seen_first);
        }).join();
    }
    EXPECT_EQ(made, 1);

    constexpr int kAtOnce = 4;
    // The barrier keeps every lease alive until all four have been taken, so none of the four can
    // reuse a stack another still holds.
    std::barrier all_hold(kAtOnce);
    std::vector<void*> held(kAtOnce);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i) {
        threads.emplace_back([&, i] {
            thread_local const JitStackLease lease(pool);
            held[i] = lease.get();
            all_hold.arrive_and_wait();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(std::set<void*>(held.begin(), held.end()).size(), static_cast<std::size_t>(kAtOnce));
    // The four stacks are the one left from the first part plus three new ones. Once all threads
    // exit, the pool keeps kKept of them and frees the rest.
    EXPECT_EQ(made - freed, static_cast<int>(JitStackPool::kKept));
}

}  // namespace
}  // namespace tolvani
