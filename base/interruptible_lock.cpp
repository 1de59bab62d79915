#include "base/interruptible_lock.h"

namespace tolvani {

bool InterruptibleLock::acquire(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!released_.wait(lock, stop, [this] { return !held_; })) return false;
    held_ = true;
    return true;
}

bool InterruptibleLock::try_acquire() {
    std::lock_guard lock(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
}

void InterruptibleLock::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_one();
}

bool InterruptibleLock::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

}  // namespace tolvani
