#pragma once
// Keeps the threads of abandoned exchanges (a page that ran out of time, a caller asked
// to stop) until they have ended, so that none is left running when the program exits.
// The caller has already asked the exchange to stop; it ends within moments, so the
// page fetch returns at once instead of joining it.

#include <atomic>
#include <memory>
#include <thread>

namespace tolvani {

// Takes over thread; finished turns true as the thread's last act. Threads that have
// ended are joined on each call, the rest when the program exits.
void adopt_abandoned_exchange(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished);

// How many adopted threads have not been joined yet.
std::size_t abandoned_exchange_count();

}  // namespace tolvani
