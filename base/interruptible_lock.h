#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>

#include "base/threads.h"

namespace tolvani {

// A mutual-exclusion lock whose wait ends when the waiting thread is asked to stop, and
// that grants itself in turn: in the order places in line were taken. A thread may take
// its place in line before it runs (see TurnReservation); otherwise acquire() takes one.
class InterruptibleLock final {
  public:
    using Ticket = std::uint64_t;

    InterruptibleLock() = default;
    // Waits for a release() still running a waiter's first step: the waiter may have taken
    // the lock and given it back meanwhile, and its owner then destroys the lock.
    ~InterruptibleLock();
    InterruptibleLock(const InterruptibleLock&) = delete;
    InterruptibleLock& operator=(const InterruptibleLock&) = delete;

    // Waits for the lock; false (lock not taken, place in line given up) when the stop
    // token fires first. Uses the calling thread's reserved place when it has one.
    bool acquire(std::stop_token stop);
    // The same; when a release() hands the lock over, when_granted runs on the releasing
    // thread first, as the lock's new holder's first step; the waiter is woken once it is
    // over (earlier only by its stop, or spuriously). It must not wait for the waiter, and
    // must find out for itself whether what it touches is still there; a failure it throws
    // is logged, never passed to the releaser.
    bool acquire(std::stop_token stop, std::function<void()> when_granted);
    bool try_acquire();  // only when nobody holds it or waits in line
    void release();
    bool held() const;
    // How many threads wait for their turn now (tests).
    std::size_t waiting_count() const;

    // A place in line, to be used by acquire() on the thread that will wait or given up.
    Ticket take_ticket();
    void give_up(Ticket ticket);
    // With a place taken earlier: waits for its turn as acquire(stop) does, giving the
    // place up when the stop token fires first.
    bool acquire(Ticket ticket, std::stop_token stop, std::function<void()> when_granted = {});
    // With a place taken earlier: takes the lock when that place's turn has come and
    // nobody holds it; false at once otherwise, the place kept.
    bool try_acquire(Ticket ticket);

  private:
    // A thread waiting for its turn: its own signal, and its first step when it is handed
    // the lock. Both live on its stack while it waits.
    struct Waiter {
        std::condition_variable_any* turn = nullptr;
        const std::function<void()>* when_granted = nullptr;
    };

    void skip_given_up_locked();
    void wake_next_locked();

    mutable std::mutex mutex_;
    std::map<Ticket, Waiter> waiting_;
    bool held_ = false;
    std::optional<Ticket> handed_to_;  // held for this waiter, which has not woken yet
    Ticket next_ticket_ = 0;           // the next place in line to hand out
    Ticket serving_ = 0;               // whose turn it is
    std::set<Ticket> given_up_;
    int releasing_ = 0;                      // release() calls running a first step
    std::condition_variable releases_done_;  // releasing_ has come back to 0
};

// Gives the current thread a place in line taken earlier (on the thread that started it,
// in start order); its acquire() of that lock uses it. A place not used by the end of the
// scope is given up, so nobody waits for a turn that never comes.
class TurnReservation final {
  public:
    TurnReservation(InterruptibleLock& lock, InterruptibleLock::Ticket ticket);
    ~TurnReservation();
    TurnReservation(const TurnReservation&) = delete;
    TurnReservation& operator=(const TurnReservation&) = delete;

  private:
    InterruptibleLock& lock_;
    InterruptibleLock::Ticket ticket_;
};

// A lock held by its owner, released once: early by release(), from any thread, or at
// the end of the scope on every way out.
class HeldLock final {
  public:
    explicit HeldLock(InterruptibleLock& acquired) : lock_(acquired), held_(true) {}
    // Not held yet: acquire() takes it.
    HeldLock(InterruptibleLock& lock, std::defer_lock_t) : lock_(lock), held_(false) {}
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // As InterruptibleLock::acquire, once.
    bool acquire(std::stop_token stop, std::function<void()> when_granted = {});
    void release();
    bool held() const { return held_.load(); }

  private:
    InterruptibleLock& lock_;
    std::atomic<bool> held_;
};

// A place in line at a lock, taken now, and the lock once its turn has come. At the end of
// the scope the lock is released, or the place given up so nobody waits for it.
class PlaceInLine final {
  public:
    explicit PlaceInLine(InterruptibleLock& lock);
    ~PlaceInLine();
    PlaceInLine(const PlaceInLine&) = delete;
    PlaceInLine& operator=(const PlaceInLine&) = delete;

    // Whether the lock is held, taking it when the turn has come.
    bool try_take();
    // Waits for the turn; false when the stop token fires first (the place is given up).
    bool take(std::stop_token stop);

  private:
    enum class State { InLine, Held, GivenUp };
    InterruptibleLock& lock_;
    const InterruptibleLock::Ticket ticket_;
    State state_ = State::InLine;
};

// Starts routine on a thread of threads with its turn at lock taken now, so threads
// started one after another get the lock in that order. An empty handle (the group is
// stopping) gives the turn up at once.
ThreadHandle start_in_turn(ThreadGroup& threads, InterruptibleLock& lock, std::function<void()> routine);

}  // namespace tolvani
