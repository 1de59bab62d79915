#include "web/exchange_threads.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/watch_wait.h"

namespace tolvani {

namespace {

// Idle threads kept for the next exchanges; one more ends after its exchange. A search
// fetches one page at a time per service and the link checks a few, so a handful covers
// every steady run.
constexpr std::size_t kIdleThreadsKept = 8;

// How long a thread that has finished an exchange watches for the next one before it sleeps:
// a caller that fetches page after page asks for the next within microseconds, and the
// thread then takes it without being woken (see base/watch_wait.h).
constexpr std::chrono::microseconds kWatchForNext{500};

// How long the process's own end waits for exchanges that nobody ended at shut-down.
constexpr std::chrono::milliseconds kExitGrace{500};

class ExchangePool final {
  public:
    struct Task {
        std::function<void()> work;
        std::stop_source stop;
    };

    // Set while a pooled thread runs an exchange's work: where start_exchange_next() leaves
    // the exchange that thread runs next.
    static thread_local std::optional<Task>* next_on_this_thread;

    bool start(std::function<void()> work, std::stop_source stop) {
        std::vector<std::thread> ended;
        bool started = true;
        {
            std::lock_guard lock(mutex_);
            ended = take_ended_locked();
            queue_.push_back(Task{std::move(work), std::move(stop)});
            queued_.store(queue_.size(), std::memory_order_release);
            // Every waiting task has an idle thread of its own, or a new one is started. A
            // thread still watching takes its task without being woken.
            if (queue_.size() > idle_) {
                auto worker = std::make_shared<Worker>();
                try {
                    worker->thread = std::thread([this, worker] { serve(*worker); });
                    workers_.push_back(std::move(worker));
                } catch (const std::system_error&) {
                    queue_.pop_back();
                    queued_.store(queue_.size(), std::memory_order_release);
                    started = false;
                }
            } else if (queue_.size() > watching_) {
                wake_.notify_one();
            }
        }
        for (std::thread& thread : ended) thread.join();
        return started;
    }

    void end(std::chrono::milliseconds grace) {
        std::vector<std::thread> ended;
        {
            std::unique_lock lock(mutex_);
            closing_ = true;
            for (const auto& worker : workers_)
                if (worker->busy) worker->stop.request_stop();
            wake_.notify_all();
            ended_.wait_for(lock, grace, [this] {
                for (const auto& worker : workers_)
                    if (!worker->finished) return false;
                return true;
            });
            for (const auto& worker : workers_) {
                if (worker->finished) {
                    ended.push_back(std::move(worker->thread));
                } else {
                    // Blocked in the network: it ends on its own, whenever that is.
                    worker->left = true;
                    worker->thread.detach();
                }
            }
            workers_.clear();
            closing_ = false;
        }
        for (std::thread& thread : ended) thread.join();
    }

    std::size_t running() {
        std::lock_guard lock(mutex_);
        return running_;
    }

    std::size_t thread_count() {
        std::vector<std::thread> ended;
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex_);
            ended = take_ended_locked();
            count = workers_.size();
        }
        for (std::thread& thread : ended) thread.join();
        return count;
    }

  private:
    // Each field is guarded by the pool's mutex, the thread object aside (owned by the pool).
    struct Worker {
        std::thread thread;
        std::stop_source stop;  // the exchange being run
        bool busy = false;
        bool finished = false;  // has left its loop: can be joined
        bool left = false;      // detached at shut-down: ends after its exchange
    };

    void serve(Worker& worker) {
        pthread_setname_np(pthread_self(), "exchange");  // as top and a debugger show it
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            if (queue_.empty() && !closing_ && !worker.left) {
                ++watching_;
                lock.unlock();
                watch_until([this] { return queued_.load(std::memory_order_acquire) != 0; }, kWatchForNext);
                lock.lock();
                --watching_;
            }
            wake_.wait(lock, [&] { return !queue_.empty() || closing_ || worker.left; });
            --idle_;
            if (queue_.empty()) break;
            Task task = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_release);
            worker.busy = true;
            ++running_;
            // The exchange and those it leaves to run next on this thread.
            for (;;) {
                worker.stop = task.stop;
                lock.unlock();
                std::optional<Task> next;
                next_on_this_thread = &next;
                try {
                    task.work();
                } catch (...) {
                    log_caught_exception("a page exchange");
                }
                next_on_this_thread = nullptr;
                task = Task{};  // the exchange's state goes before the thread is seen idle
                lock.lock();
                if (!next) break;
                // At shut-down it still runs, stopped, so that whoever waits for it hears.
                if (closing_ || worker.left) next->stop.request_stop();
                task = std::move(*next);
            }
            worker.busy = false;
            worker.stop = std::stop_source(std::nostopstate);
            --running_;
            if (worker.left || closing_ || idle_ >= kIdleThreadsKept) break;
        }
        worker.finished = true;
        ended_.notify_all();
    }

    std::vector<std::thread> take_ended_locked() {
        std::vector<std::thread> ended;
        for (auto it = workers_.begin(); it != workers_.end();) {
            if ((*it)->finished) {
                ended.push_back(std::move((*it)->thread));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
        return ended;
    }

    std::mutex mutex_;
    std::condition_variable wake_;   // a task is queued, or the pool is closing
    std::condition_variable ended_;  // a thread has left its loop
    std::deque<Task> queue_;
    std::list<std::shared_ptr<Worker>> workers_;
    std::size_t idle_ = 0;                // threads waiting for a task, watching or asleep
    std::size_t watching_ = 0;            // of those, the ones watching queued_ before they sleep
    std::atomic<std::size_t> queued_{0};  // queue_.size(), for the watch (written under mutex_)
    std::size_t running_ = 0;
    bool closing_ = false;
};

thread_local std::optional<ExchangePool::Task>* ExchangePool::next_on_this_thread = nullptr;

ExchangePool& pool() {
    static auto* exchanges = new ExchangePool;  // never destroyed: see the header
    // At the process's end the threads are ended as at shut-down, so that no pooled thread
    // is left joinable and none runs on into the destruction of other objects.
    static const struct EndAtExit {
        ~EndAtExit() { exchanges->end(kExitGrace); }
    } end_at_exit;
    return *exchanges;
}

}  // namespace

bool start_exchange(std::function<void()> work, std::stop_source stop) {
    return pool().start(std::move(work), std::move(stop));
}

bool start_exchange_next(std::function<void()> work, std::stop_source stop) {
    std::optional<ExchangePool::Task>* next = ExchangePool::next_on_this_thread;
    if (next == nullptr || next->has_value()) return start_exchange(std::move(work), std::move(stop));
    next->emplace(ExchangePool::Task{std::move(work), std::move(stop)});
    return true;
}

void end_exchange_threads(std::chrono::milliseconds grace) { pool().end(grace); }

std::size_t running_exchange_count() { return pool().running(); }

std::size_t exchange_thread_count() { return pool().thread_count(); }

}  // namespace tolvani
