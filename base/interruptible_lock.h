#pragma once
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tolvani {

// A mutual-exclusion lock whose wait ends when the waiting thread is asked to stop.
// No order among waiters is promised.
class InterruptibleLock final {
  public:
    // Waits for the lock; false (lock not taken) when the stop token fires first.
    bool acquire(std::stop_token stop);
    bool try_acquire();
    void release();
    bool held() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable_any released_;
    bool held_ = false;
};

}  // namespace tolvani
