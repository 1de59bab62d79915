#pragma once
// The process-wide state, shared by the window's handlers and the background threads.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/interruptible_lock.h"
#include "base/job.h"
#include "base/threads.h"
#include "state/control_services.h"
#include "state/search_report.h"
#include "state/service_table.h"

namespace tolvani {

struct App {
    explicit App(DesktopServices* desktop = nullptr);
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    ControlServices ui;

    // Slot i (1..22) holds the last search worker started for service i; slot 0 is unused.
    std::array<ThreadHandle, kServiceCount + 1> WorkerThreads{};
    // Held by a search worker while it fetches its pages, so the engine is asked for one
    // target's pages at a time, in turn.
    InterruptibleLock SearchLock;
    // Held by a search worker while it hands on its rows; its place in line is taken with
    // the search lock, so targets' rows come one target after another, in the same order.
    InterruptibleLock RowLock;
    // Entry i (1..22): the check box of service i; entry 0 is unused.
    ServiceBoxes ServiceTable{};
    // The user's extra sites, GBK, separated by ";". Touched on the GUI thread only.
    Text OtherSites;
    // 1 when the result pages of link checks are UTF-8, 0 when GBK; the last probe decides.
    std::atomic<std::int32_t> LinkPageUtf8{0};
    // What each target of the latest search met (rows, pages, failures); each search has
    // its own. Replaced on the GUI thread only.
    std::shared_ptr<SearchReport> report = std::make_shared<SearchReport>();

    // The latest search, stopped when the next one starts. Touched on the GUI thread only.
    std::shared_ptr<Job> search;
    // Every search and link check under way: the stop control stops them all.
    JobList jobs;

    // Every background thread (search workers, link checks). Declared last so that it is
    // destroyed, and its threads stopped and joined, before anything they use.
    ThreadGroup threads;
};

// The stop control is enabled while any search or check is active. Any thread.
void update_stop_button(App& app);

}  // namespace tolvani
