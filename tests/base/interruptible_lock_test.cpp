#include "base/interruptible_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/threads.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;

// Places in line are taken 0, 1, 2 on this thread; the threads then start, and come to
// the lock, in the opposite order. The lock still goes 0, 1, 2; a place given up (the
// thread that held it ends without waiting) is skipped.
TEST(InterruptibleLock, GrantsTurnsInTheOrderPlacesWereTaken) {
    InterruptibleLock lock;
    ASSERT_TRUE(lock.try_acquire());  // everyone queues until the line is complete
    std::vector<InterruptibleLock::Ticket> turns;
    for (int i = 0; i < 4; ++i) turns.push_back(lock.take_ticket());

    std::mutex mutex;
    std::vector<int> order;
    ThreadGroup threads;
    for (int i = 3; i >= 0; --i) {
        threads.start([&, i] {
            const TurnReservation reservation(lock, turns[static_cast<std::size_t>(i)]);
            if (i == 2) return;  // never waits: its place is given up
            if (!lock.acquire(current_stop_token())) return;
            {
                std::lock_guard guard(mutex);
                order.push_back(i);
            }
            lock.release();
        });
        std::this_thread::sleep_for(5ms);  // the later place really arrives first
    }
    lock.release();
    threads.wait_all();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.try_acquire());  // the line is empty again
    lock.release();
}

// A waiter asked to stop leaves the line without taking the lock, and the next one is served.
TEST(InterruptibleLock, AStoppedWaiterGivesUpItsPlace) {
    InterruptibleLock lock;
    ASSERT_TRUE(lock.try_acquire());
    std::atomic<bool> first_result{true}, second_took{false};
    ThreadGroup first, second;
    const InterruptibleLock::Ticket a = lock.take_ticket();
    const InterruptibleLock::Ticket b = lock.take_ticket();
    first.start([&] {
        const TurnReservation reservation(lock, a);
        first_result = lock.acquire(current_stop_token());
    });
    second.start([&] {
        const TurnReservation reservation(lock, b);
        if (lock.acquire(current_stop_token())) {
            second_took = true;
            lock.release();
        }
    });
    std::this_thread::sleep_for(20ms);
    first.stop_and_join();  // the first waiter gives up its place
    EXPECT_FALSE(first_result.load());
    lock.release();
    second.wait_all();
    EXPECT_TRUE(second_took.load());
}

// A place taken while another lock is held keeps that order however the threads run: it
// is taken only at its turn, and one left unused lets the next through.
TEST(InterruptibleLock, APlaceInLineIsTakenOnlyAtItsTurnAndGivenUpWhenLeft) {
    InterruptibleLock lock;
    std::optional<PlaceInLine> first(std::in_place, lock);
    std::optional<PlaceInLine> second(std::in_place, lock);
    PlaceInLine third(lock);
    EXPECT_FALSE(second->try_take());  // not its turn yet
    EXPECT_TRUE(first->try_take());
    EXPECT_TRUE(first->try_take());  // held already
    EXPECT_FALSE(lock.try_acquire());
    first.reset();   // released
    second.reset();  // never taken: given up
    EXPECT_TRUE(third.try_take());

    // A waiter asked to stop gives its place up.
    PlaceInLine waiting(lock);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(waiting.take(stop.get_token()));
    EXPECT_FALSE(waiting.try_take());
}

// A held lock is released once, early or at the end of its scope.
TEST(InterruptibleLock, AHeldLockIsReleasedOnce) {
    InterruptibleLock lock;
    {
        ASSERT_TRUE(lock.try_acquire());
        HeldLock held(lock);
        held.release();
        EXPECT_FALSE(lock.held());
        ASSERT_TRUE(lock.try_acquire());  // someone else's now: the scope's end leaves it alone
    }
    EXPECT_TRUE(lock.held());
    lock.release();
}

// A waiter with a first step is handed the lock by the release itself: the step runs on
// the releasing thread, inside release(), with the lock already the waiter's. A waiter
// stopped before its turn has no step run for it.
TEST(InterruptibleLock, AWaiterHandedTheLockHasItsFirstStepRunByTheReleasingThread) {
    InterruptibleLock lock;
    ASSERT_TRUE(lock.try_acquire());
    const InterruptibleLock::Ticket stopped_turn = lock.take_ticket();
    const InterruptibleLock::Ticket handed_turn = lock.take_ticket();
    std::atomic<int> stopped_steps{0};
    std::optional<std::thread::id> step_thread;  // written by the step, read here once release() returned
    bool held_in_step = false;
    std::atomic<bool> step_done{false};
    std::atomic<bool> handed{false};
    std::atomic<bool> returned{false};
    bool returned_during_step = false;
    ThreadGroup stopped, waiter;
    stopped.start([&] {
        const TurnReservation reservation(lock, stopped_turn);
        if (lock.acquire(current_stop_token(), [&] { ++stopped_steps; })) lock.release();
    });
    waiter.start([&] {
        const TurnReservation reservation(lock, handed_turn);
        handed = lock.acquire(current_stop_token(), [&] {
            step_thread = std::this_thread::get_id();
            held_in_step = lock.held();
            // The waiter is woken once its step is over, not set against it for a core.
            std::this_thread::sleep_for(30ms);
            returned_during_step = returned.load();
            step_done = true;
        });
        returned = true;
        // Held until the step is over (or plainly never comes), so the step sees it held.
        for (int i = 0; i < 2000 && !step_done; ++i) std::this_thread::sleep_for(1ms);
        if (handed) lock.release();
    });
    for (int i = 0; i < 10000 && lock.waiting_count() < 2; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(lock.waiting_count(), 2u);
    stopped.stop_and_join();
    lock.release();
    EXPECT_EQ(step_thread, std::this_thread::get_id());
    EXPECT_TRUE(held_in_step);
    EXPECT_FALSE(returned_during_step);
    waiter.wait_all();
    EXPECT_TRUE(handed.load());
    EXPECT_EQ(stopped_steps.load(), 0);
    EXPECT_FALSE(lock.held());
}

// The waiter handed the lock may wake by its stop while its first step still runs, take the
// lock and give it back; its owner may then destroy the lock, which waits for that step.
TEST(InterruptibleLock, ALockGivenBackDuringAFirstStepIsDestroyedOnlyOnceTheStepIsOver) {
    auto lock = std::make_unique<InterruptibleLock>();
    ASSERT_TRUE(lock->try_acquire());
    const InterruptibleLock::Ticket turn = lock->take_ticket();
    std::atomic<bool> step_started{false};
    std::atomic<bool> step_over{false};
    std::atomic<bool> given_back{false};
    ThreadGroup waiter;
    waiter.start([&] {
        const TurnReservation reservation(*lock, turn);
        const bool taken = lock->acquire(current_stop_token(), [&] {
            step_started = true;
            std::this_thread::sleep_for(100ms);
            step_over = true;
        });
        if (taken) lock->release();
        given_back = taken;
    });
    for (int i = 0; i < 10000 && lock->waiting_count() < 1; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(lock->waiting_count(), 1u);
    InterruptibleLock* raw = lock.get();
    std::thread releaser([raw] { raw->release(); });
    for (int i = 0; i < 10000 && !step_started; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(step_started.load());
    waiter.stop_and_join();  // its stop wakes it during the step: it takes the lock and gives it back
    EXPECT_TRUE(given_back.load());
    EXPECT_FALSE(step_over.load());
    lock.reset();
    EXPECT_TRUE(step_over.load());
    releaser.join();
}

// A lock not held yet is acquired through the holder, and released once from any thread.
TEST(InterruptibleLock, AHeldLockTakenLaterIsReleasedOnceFromAnyThread) {
    InterruptibleLock lock;
    HeldLock held(lock, std::defer_lock);
    EXPECT_FALSE(held.held());
    ASSERT_TRUE(held.acquire(current_stop_token()));
    EXPECT_TRUE(lock.held());
    std::thread other([&] { held.release(); });
    other.join();
    EXPECT_FALSE(lock.held());
    ASSERT_TRUE(lock.try_acquire());  // someone else's now: the scope's end leaves it alone
    held.release();
    EXPECT_TRUE(lock.held());
    lock.release();
}

}  // namespace
}  // namespace tolvani
