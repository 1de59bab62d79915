#include "regex/jit_stack_pool.h"

namespace tolvani {

JitStackPool::~JitStackPool() {
    for (void* stack : kept_) free_(stack);
}

void* JitStackPool::take() {
    {
        std::lock_guard lock(mutex_);
        if (!kept_.empty()) {
            void* stack = kept_.back();
            kept_.pop_back();
            return stack;
        }
    }
    return make_();
}

void JitStackPool::give_back(void* stack) {
    if (!stack) return;
    {
        std::lock_guard lock(mutex_);
        if (kept_.size() < kKept) {
            kept_.push_back(stack);
            return;
        }
    }
    free_(stack);
}

}  // namespace tolvani
