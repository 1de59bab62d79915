#pragma once
// Background threads that can always be stopped promptly.
//
// A thread started through a ThreadGroup runs with a stop token that every wait in the
// program honours (the search lock, page fetches, calls into the window). Closing the
// window asks every thread of the group to stop and joins them all.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tolvani {

// The stop token of the calling thread: the one of its ThreadGroup thread, or a token
// that never stops on threads not started through a group (the GUI thread).
std::stop_token current_stop_token();
bool stop_requested();

// Milliseconds on a monotonic clock (since the first call in this process).
std::uint64_t uptime_ms();

// Sleeps unless the current thread is asked to stop; false when it was.
bool interruptible_sleep(std::chrono::milliseconds duration);

// A started thread. An empty handle stands for a thread that could not be started.
class ThreadHandle final {
  public:
    ThreadHandle() = default;
    bool valid() const { return static_cast<bool>(state_); }
    bool running() const;
    void request_stop();

  private:
    friend class ThreadGroup;
    struct State;
    std::shared_ptr<State> state_;
};

class ThreadGroup final {
  public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup();  // stops and joins every thread

    // Starts routine on a new thread at once. After stop_and_join() has begun, nothing
    // is started and an empty handle is returned.
    ThreadHandle start(std::function<void()> routine);

    // Asks every thread to stop, then waits for all of them to end. From the first moment
    // of the call, stop_requested() is true on every thread of the group.
    void stop_and_join();

    // Waits until every thread has ended on its own (for tests and the command line).
    void wait_all();
    // The same for at most limit; true when every thread has ended.
    bool wait_all_for(std::chrono::milliseconds limit);

    bool stopping() const;
    std::size_t running_count() const;

  private:
    void prune_finished_locked();

    mutable std::mutex mutex_;
    std::condition_variable finished_;  // a thread of the group has ended
    bool stopping_ = false;
    std::atomic<bool> stop_flag_{false};  // read by stop_requested() without the lock
    std::list<std::shared_ptr<ThreadHandle::State>> threads_;
};

}  // namespace tolvani
