#include "base/interruptible_lock.h"

#include <optional>

#include "base/log.h"

namespace tolvani {

namespace {

// The place in line reserved for this thread, and for which lock.
struct Reserved {
    const InterruptibleLock* lock = nullptr;
    InterruptibleLock::Ticket ticket = 0;
};
thread_local Reserved t_reserved;

std::optional<InterruptibleLock::Ticket> take_reserved(const InterruptibleLock* lock) {
    if (t_reserved.lock != lock) return std::nullopt;
    t_reserved.lock = nullptr;
    return t_reserved.ticket;
}

}  // namespace

InterruptibleLock::~InterruptibleLock() {
    std::unique_lock lock(mutex_);
    releases_done_.wait(lock, [this] { return releasing_ == 0; });
}

InterruptibleLock::Ticket InterruptibleLock::take_ticket() {
    std::lock_guard lock(mutex_);
    return next_ticket_++;
}

bool InterruptibleLock::acquire(std::stop_token stop) { return acquire(std::move(stop), {}); }

bool InterruptibleLock::acquire(std::stop_token stop, std::function<void()> when_granted) {
    const std::optional<Ticket> reserved = take_reserved(this);
    return acquire(reserved ? *reserved : take_ticket(), std::move(stop), std::move(when_granted));
}

bool InterruptibleLock::acquire(Ticket ticket, std::stop_token stop, std::function<void()> when_granted) {
    {
        std::unique_lock lock(mutex_);
        // Each waiter is woken alone, when its turn comes: a long line is not woken whole
        // at every release.
        std::condition_variable_any turn;
        waiting_[ticket] = {&turn, when_granted ? &when_granted : nullptr};
        const bool taken =
            turn.wait(lock, stop, [&] { return serving_ == ticket && (!held_ || handed_to_ == ticket); });
        waiting_.erase(ticket);
        if (taken) {
            held_ = true;
            handed_to_.reset();
            return true;
        }
    }
    give_up(ticket);
    return false;
}

bool InterruptibleLock::try_acquire() {
    std::lock_guard lock(mutex_);
    if (held_ || serving_ != next_ticket_) return false;
    ++next_ticket_;
    held_ = true;
    return true;
}

bool InterruptibleLock::try_acquire(Ticket ticket) {
    std::lock_guard lock(mutex_);
    if (held_ || serving_ != ticket) return false;
    held_ = true;
    return true;
}

void InterruptibleLock::release() {
    std::function<void()> first_step;
    Ticket handed = 0;
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        ++serving_;
        skip_given_up_locked();
        // A waiter with a first step is handed the lock now, so that step need not wait for
        // the waiter to wake. A step that cannot even be copied leaves the waiter to wake and
        // take the lock as any other.
        if (const auto next = waiting_.find(serving_);
            next != waiting_.end() && next->second.when_granted != nullptr) {
            try {
                first_step = *next->second.when_granted;
            } catch (...) {
                first_step = nullptr;
            }
            if (first_step) {
                held_ = true;
                handed_to_ = handed = serving_;
                ++releasing_;
            }
        }
        if (!first_step) {
            wake_next_locked();
            return;
        }
    }
    // The step is the next holder's, run here: its failure is not this caller's.
    try {
        first_step();
    } catch (...) {
        log_caught_exception("a lock's first step for its next holder");
    }
    // Only now is the waiter woken: waking it first would set it against its own step for
    // a core. It may have woken already (its stop, or spuriously) and gone with the lock.
    std::lock_guard lock(mutex_);
    if (const auto next = waiting_.find(handed); next != waiting_.end()) next->second.turn->notify_one();
    if (--releasing_ == 0) releases_done_.notify_all();
}

void InterruptibleLock::give_up(Ticket ticket) {
    std::lock_guard lock(mutex_);
    if (ticket < serving_) return;  // its turn has come and gone
    given_up_.insert(ticket);
    if (!held_) skip_given_up_locked();
    wake_next_locked();
}

// Under the lock: the waiter's signal lives on its stack and goes when it stops waiting.
void InterruptibleLock::wake_next_locked() {
    // A waiter handed the lock is woken by the release() that handed it, once its first step
    // has run.
    if (held_) return;
    if (const auto next = waiting_.find(serving_); next != waiting_.end()) next->second.turn->notify_one();
}

void InterruptibleLock::skip_given_up_locked() {
    for (auto it = given_up_.find(serving_); it != given_up_.end(); it = given_up_.find(serving_)) {
        given_up_.erase(it);
        ++serving_;
    }
}

bool InterruptibleLock::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t InterruptibleLock::waiting_count() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

bool HeldLock::acquire(std::stop_token stop, std::function<void()> when_granted) {
    if (held_.load()) return true;
    const bool taken = lock_.acquire(std::move(stop), std::move(when_granted));
    held_.store(taken);
    return taken;
}

void HeldLock::release() {
    if (held_.exchange(false)) lock_.release();
}

PlaceInLine::PlaceInLine(InterruptibleLock& lock) : lock_(lock), ticket_(lock.take_ticket()) {}

PlaceInLine::~PlaceInLine() {
    if (state_ == State::Held) lock_.release();
    if (state_ == State::InLine) lock_.give_up(ticket_);
}

bool PlaceInLine::try_take() {
    if (state_ == State::InLine && lock_.try_acquire(ticket_)) state_ = State::Held;
    return state_ == State::Held;
}

bool PlaceInLine::take(std::stop_token stop) {
    if (state_ != State::InLine) return state_ == State::Held;
    state_ = lock_.acquire(ticket_, std::move(stop)) ? State::Held : State::GivenUp;
    return state_ == State::Held;
}

ThreadHandle start_in_turn(ThreadGroup& threads, InterruptibleLock& lock, std::function<void()> routine) {
    const InterruptibleLock::Ticket turn = lock.take_ticket();
    ThreadHandle handle = threads.start([&lock, turn, routine = std::move(routine)] {
        const TurnReservation reservation(lock, turn);
        routine();
    });
    if (!handle.valid()) lock.give_up(turn);  // no thread will come for it
    return handle;
}

TurnReservation::TurnReservation(InterruptibleLock& lock, InterruptibleLock::Ticket ticket)
    : lock_(lock), ticket_(ticket) {
    t_reserved = {&lock, ticket};
}

TurnReservation::~TurnReservation() {
    // Still reserved: acquire() never ran on this thread, so the place is given up.
    if (take_reserved(&lock_)) lock_.give_up(ticket_);
}

}  // namespace tolvani
