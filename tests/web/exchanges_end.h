#pragma once
// A wait, in tests, for the exchanges that were asked to stop.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "web/exchange_threads.h"

namespace tolvani::test {

// Exchanges left running once asked to stop (dropped, given up, stopped) must end by
// themselves within moments; waits up to five seconds for that.
inline void expect_abandoned_exchanges_end() {
    for (int i = 0; i < 500 && running_exchange_count() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(running_exchange_count(), 0u);
}

}  // namespace tolvani::test
