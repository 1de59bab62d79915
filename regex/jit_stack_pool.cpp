/*
 * Hands PCRE2 JIT stacks from finished threads to new ones and builds the program's two pools, one
 * for each library width. take reuses the stack given back last or else makes a new one. give_back
 * keeps at most kKept stacks and frees the rest.
 */
#include "regex/jit_stack_pool.h"

// Both libraries' functions, by their names with the width.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

namespace tolvani {

namespace {

// Every stack starts at this size and may grow up to kMaxSize.
constexpr std::size_t kStartSize = 32 * 1024;
constexpr std::size_t kMaxSize = 4 * 1024 * 1024;

}  // namespace

JitStackPool::~JitStackPool() {
    // Frees only the stacks waiting in the pool; a leased stack stays with its thread.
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
    // Made outside the lock, so a slow mapping holds up no other thread; nullptr when the library
    // cannot make one.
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
    // Freed after the lock is released, once kKept stacks are already waiting.
    free_(stack);
}

JitStackPool& byte_jit_stacks() {
    static auto* pool = new JitStackPool(
        [] { return static_cast<void*>(pcre2_jit_stack_create_8(kStartSize, kMaxSize, nullptr)); },
        [](void* stack) { pcre2_jit_stack_free_8(static_cast<pcre2_jit_stack_8*>(stack)); });
    return *pool;
}

JitStackPool& utf16_jit_stacks() {
    static auto* pool = new JitStackPool(
        [] { return static_cast<void*>(pcre2_jit_stack_create_16(kStartSize, kMaxSize, nullptr)); },
        [](void* stack) { pcre2_jit_stack_free_16(static_cast<pcre2_jit_stack_16*>(stack)); });
    return *pool;
}

}  // namespace tolvani
