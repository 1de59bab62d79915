#pragma once
// A short watch before a thread sleeps on a hand-off.
//
// A thread that sleeps lets its core go idle, and on a virtual machine waking an idle core
// (for the thread itself, or for whatever it waits on) costs tens of microseconds a time.
// Where the other side usually answers within a millisecond or so (a page exchange with a
// nearby server), watching a flag first keeps the core awake; yielding while watching
// leaves the core to any other thread that has work.

#include <chrono>
#include <thread>

namespace tolvani {

// Asks done() until it answers true or limit has passed; returns its last answer.
template <typename Done>
bool watch_until(Done&& done, std::chrono::microseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end) return done();
        std::this_thread::yield();
    }
    return true;
}

}  // namespace tolvani
