#pragma once
// The program's state for one window: its control store, the searches and checks under
// way, the locks the search workers take turns at, and the few settings the commands
// read. Everything is private; each method says on which threads it may be called.

#include <array>
#include <atomic>
#include <memory>

#include "base/interruptible_lock.h"
#include "base/job.h"
#include "base/threads.h"
#include "core/latest_search.h"
#include "settings/service_table.h"
#include "window/control_services.h"
#include "window/service_boxes.h"

namespace tolvani {

class App final {
  public:
    explicit App(DesktopServices* desktop = nullptr);
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The window's controls and result rows: a locked store, any thread.
    ControlServices& ui() { return ui_; }
    const ControlServices& ui() const { return ui_; }

    // Every background thread (search workers, link checks). Any thread.
    ThreadGroup& threads() { return threads_; }
    // The searches and checks under way, which the stop control ends. Any thread.
    JobList& jobs() { return jobs_; }

    // Held by a search worker while it fetches its pages, so the engine is asked for one
    // target's pages at a time, in turn. Any thread.
    InterruptibleLock& search_lock() { return search_lock_; }
    // Held by a search worker while it hands on its rows; its place in line is taken with
    // the search lock, so targets' rows come one target after another. Any thread.
    InterruptibleLock& row_lock() { return row_lock_; }

    // The window's latest search. GUI thread only.
    LatestSearch& latest_search() { return latest_search_; }
    const LatestSearch& latest_search() const { return latest_search_; }

    // The service table: the check box of service number (1..22) once the window is
    // created; ControlId::Count before, and outside 1..22. GUI thread only.
    ControlId service_box(int number) const;
    void fill_service_table();

    // The last search worker started for service number (1..22). GUI thread only.
    ThreadHandle worker_thread(int number) const;
    void record_worker_thread(int number, ThreadHandle thread);

    // The user's extra sites, GBK, separated by ";". GUI thread only; the settings
    // window edits them in place.
    Text& other_sites() { return other_sites_; }
    const Text& other_sites() const { return other_sites_; }
    void set_other_sites(Text sites) { other_sites_ = std::move(sites); }

    // Whether the result pages of link checks are read as UTF-8 (else GBK); the latest
    // encoding probe decides. Any thread.
    bool link_pages_utf8() const { return link_pages_utf8_.load(); }
    void set_link_pages_utf8(bool utf8) { link_pages_utf8_.store(utf8); }

  private:
    ControlServices ui_;
    std::array<ThreadHandle, kServiceCount + 1> worker_threads_{};  // slot 0 unused
    InterruptibleLock search_lock_;
    InterruptibleLock row_lock_;
    ServiceBoxes service_boxes_{};
    Text other_sites_;
    std::atomic<bool> link_pages_utf8_{false};
    LatestSearch latest_search_;
    JobList jobs_;
    // Declared last so that it is destroyed, and its threads stopped and joined, before
    // anything they use.
    ThreadGroup threads_;
};

// The stop control is enabled while any search or check is active. Any thread.
void update_stop_button(App& app);

}  // namespace tolvani
