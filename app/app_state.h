#pragma once
// The process-wide state, shared by the window's handlers and the background threads.

#include <array>
#include <atomic>
#include <cstdint>

#include "app/search_report.h"
#include "runtime/control_services.h"
#include "runtime/interruptible_lock.h"
#include "runtime/threads.h"

namespace tolvani {

inline constexpr int kServiceCount = 22;

struct App {
    explicit App(DesktopServices* desktop = nullptr);
    ~App();  // stops and joins every background thread before the state goes
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    ControlServices ui;

    // Slot i (1..22) holds the last search worker started for service i; slot 0 is unused.
    std::array<ThreadHandle, kServiceCount + 1> WorkerThreads{};
    // Held by a search worker for its whole search, so targets are searched one at a time.
    InterruptibleLock SearchLock;
    // Entry i (1..22): the check box of service i; entry 0 is unused.
    std::array<ControlId, kServiceCount + 1> ServiceTable{};
    // The user's extra sites, GBK, separated by ";". Touched on the GUI thread only.
    Text OtherSites;
    // The running number written into column 序号.
    std::atomic<std::int32_t> ResultCounter{0};
    // 1 when the result pages of link checks are UTF-8, 0 when GBK; the last probe decides.
    std::atomic<std::int32_t> LinkPageUtf8{0};
    // What each target of the latest search met (rows, pages, verification, time-outs).
    SearchReport report;

    // Every background thread (search workers, link checks). Declared last so that it is
    // destroyed, and its threads joined, before anything they use.
    ThreadGroup threads;
};

}  // namespace tolvani
