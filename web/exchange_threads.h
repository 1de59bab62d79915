#pragma once
// The threads that page exchanges run on. Every exchange runs on a thread of its own: an
// idle pooled thread takes it at once, or a new thread is started for it. A thread that
// has finished its exchange waits for the next one instead of ending, so a run of fetches
// does not pay for a thread per page.
//
// Ownership: the pool is process-wide and never destroyed (an exchange left in the network
// at exit may still come back to it). It owns every thread it starts, as a std::thread,
// until the thread is joined:
//   - a thread beyond the idle threads kept ends after its exchange and is joined by the
//     next start_exchange() or end_exchange_threads();
//   - end_exchange_threads() (at shut-down) asks every running exchange to stop, wakes the
//     idle threads (one still watching for a next exchange sees it within half a millisecond)
//     and joins each thread that ends within the grace period. A thread still
//     blocked in the network after it is detached and left: it touches nothing but its own
//     exchange's state, which it shares, and objects that are never destroyed.

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>

namespace tolvani {

// Runs work on a pooled thread. stop is the exchange's own stop: end_exchange_threads()
// requests it too. false when no thread could be had (work is not run).
bool start_exchange(std::function<void()> work, std::stop_source stop);

// For an exchange's last step that starts the next exchange of a row: work runs on the
// calling pooled thread as soon as the current exchange's work returns, without waking
// another thread. Called from anywhere else, or a second time in one exchange, it is
// start_exchange().
bool start_exchange_next(std::function<void()> work, std::stop_source stop);

// Shut-down: stops every running exchange and ends the pooled threads; waits at most grace
// for exchanges blocked in the network. Later exchanges start new threads.
void end_exchange_threads(std::chrono::milliseconds grace);

// How many exchanges are running (those abandoned by their callers included).
std::size_t running_exchange_count();

// How many threads the pool holds, running or idle (tests).
std::size_t exchange_thread_count();

}  // namespace tolvani
