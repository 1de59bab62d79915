#pragma once
// PCRE2 JIT stacks handed on from thread to thread.
//
// A JIT stack is a mapping of its own (4 MB reserved here). Made and freed with each thread,
// it costs a mapping, the faults of its first pages and, as the thread ends, an unmapping
// that interrupts the other cores to flush their address caches. Search workers live for
// one search each, one after another, so the stack a finished worker gives back serves the
// next one.

#include <cstddef>
#include <mutex>
#include <vector>

namespace tolvani {

// Stacks of one kind (the 8-bit or the 16-bit library's): made by make, freed by free_stack.
class JitStackPool final {
  public:
    using Make = void* (*)();
    using Free = void (*)(void*);

    // How many stacks given back are kept; more are freed. A kept stack keeps the pages a
    // match has touched, so few are kept.
    static constexpr std::size_t kKept = 2;

    JitStackPool(Make make, Free free_stack) : make_(make), free_(free_stack) { kept_.reserve(kKept); }
    ~JitStackPool();
    JitStackPool(const JitStackPool&) = delete;
    JitStackPool& operator=(const JitStackPool&) = delete;

    // A stack for the calling thread alone until it gives it back; nullptr when none can be
    // made.
    void* take();
    // Keeps the stack for the next thread, or frees it when enough are kept already.
    void give_back(void* stack);

  private:
    Make make_;
    Free free_;
    std::mutex mutex_;
    std::vector<void*> kept_;  // guarded by mutex_
};

// The calling thread's stack from a pool, given back as the thread ends: hold it in a
// thread_local.
class JitStackLease final {
  public:
    explicit JitStackLease(JitStackPool& pool) : pool_(pool), stack_(pool.take()) {}
    ~JitStackLease() {
        if (stack_) pool_.give_back(stack_);
    }
    JitStackLease(const JitStackLease&) = delete;
    JitStackLease& operator=(const JitStackLease&) = delete;

    void* get() const { return stack_; }

  private:
    JitStackPool& pool_;
    void* stack_;
};

// The program's pools, one per PCRE2 library: stacks of 32 KB that grow to 4 MB, larger than
// the default 32 KB. Made at first use and never destroyed, so that threads ending during
// the process's exit still have a pool to give back to.
JitStackPool& byte_jit_stacks();   // the 8-bit library's, for byte patterns
JitStackPool& utf16_jit_stacks();  // the 16-bit library's, for regular-expression objects

}  // namespace tolvani
