/*
 * Runs routines on jthreads owned by a ThreadGroup, and lets code on any thread ask whether it
 * should stop through thread-locals each group thread sets. The group keeps each thread's shared
 * State in a list under its mutex. A thread marks its State finished under that mutex as it ends.
 * Finished threads are joined and dropped at the next start() or wait_all_for(). stop_and_join(),
 * also run by the destructor, raises the flag and joins the rest.
 */
#include "base/threads.h"

#include <pthread.h>

#include <atomic>

#include "base/log.h"

namespace tolvani {

struct ThreadHandle::State {
    std::jthread thread;
    std::atomic<bool> finished{false};
};

namespace {

// With no stop state, so threads not started by a group never see a stop.
thread_local std::stop_token t_stop_token;
// Inside a group this points at its stop_flag_, which the group keeps alive by joining the thread
// first.
thread_local const std::atomic<bool>* t_group_stopping = nullptr;

}  // namespace

std::stop_token current_stop_token() { return t_stop_token; }

bool stop_requested() {
    return t_stop_token.stop_requested() || (t_group_stopping && t_group_stopping->load());
}

std::uint64_t uptime_ms() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

bool interruptible_sleep(std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const std::stop_token token = current_stop_token();
    // The predicate never holds, so the wait ends only after duration or on a stop, and the answer
    // rests on the token alone; the group flag is not watched here.
    return !wake.wait_for(lock, token, duration, [] { return false; }) && !token.stop_requested();
}

bool ThreadHandle::running() const { return state_ && !state_->finished.load(); }

void ThreadHandle::request_stop() {
    if (state_) state_->thread.request_stop();
}

ThreadGroup::~ThreadGroup() { stop_and_join(); }

ThreadHandle ThreadGroup::start(std::function<void()> routine) {
    std::lock_guard lock(mutex_);
    // Tested under the lock stop_and_join takes, so no thread is added after it has taken the
    // list.
    if (stopping_) return {};
    prune_finished_locked();
    auto state = std::make_shared<ThreadHandle::State>();
    try {
        // The state is kept alive by the group until the thread is joined, so the
        // thread may mark itself finished without owning it.
        state->thread =
            std::jthread([this, routine = std::move(routine), raw = state.get()](std::stop_token token) {
                pthread_setname_np(pthread_self(), "worker");  // as top and a debugger show it
                t_stop_token = token;
                t_group_stopping = &stop_flag_;
                try {
                    routine();
                } catch (...) {
                    // A thread's failures never escape its top; it simply ends.
                    log_caught_exception("a background thread");
                }
                // Marked under the lock, so that a thread seen finished there no longer needs
                // it and can be joined by whoever holds it.
                {
                    std::lock_guard finished_lock(mutex_);
                    raw->finished.store(true);
                }
                finished_.notify_all();
            });
    } catch (const std::system_error&) {
        return {};
    }
    threads_.push_back(state);
    ThreadHandle handle;
    handle.state_ = std::move(state);
    return handle;
}

void ThreadGroup::stop_and_join() {
    // Joined outside the lock, since each ending thread takes mutex_ to mark itself finished and
    // would block a join made under it.
    std::list<std::shared_ptr<ThreadHandle::State>> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        stop_flag_.store(true);
        threads.swap(threads_);
    }
    // All stops are asked for before any join, so the threads wind down together.
    for (auto& state : threads) state->thread.request_stop();
    for (auto& state : threads) {
        if (state->thread.joinable()) state->thread.join();
    }
}

void ThreadGroup::wait_all() {
    while (!wait_all_for(std::chrono::hours(1))) {
    }
}

bool ThreadGroup::wait_all_for(std::chrono::milliseconds limit) {
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    const bool all_ended = finished_.wait_for(lock, limit, [&] {
        for (const auto& state : threads_)
            if (!state->finished.load() && state->thread.get_id() != self) return false;
        return true;
    });
    prune_finished_locked();
    return all_ended;
}

bool ThreadGroup::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

std::size_t ThreadGroup::running_count() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& state : threads_) n += state->finished.load() ? 0 : 1;
    return n;
}

void ThreadGroup::prune_finished_locked() {
    for (auto it = threads_.begin(); it != threads_.end();) {
        if ((*it)->finished.load()) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tolvani
