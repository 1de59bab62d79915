#pragma once
// One run of a piece of background work (a search, a link check): its threads, stopped
// together, and a gate that what the work hands on passes only while the run goes on.
//
// A run is stopped by its owner (the user's stop, a newer run taking its place) or by the
// group it runs on. Once stop() has returned, nothing the run hands on through pass()
// arrives any more, and every one of its threads has been asked to stop.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/threads.h"

namespace tolvani {

class Job final {
  public:
    explicit Job(ThreadGroup& group) : group_(group) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Starts routine on a thread of the group as part of this run. After stop(), nothing
    // is started and an empty handle is returned.
    ThreadHandle start(std::function<void()> routine);
    // Takes a thread started elsewhere on the group into the run; it is asked to stop at
    // once when the run has been stopped already.
    void adopt(ThreadHandle thread);

    // Asks every thread of the run to stop and closes the gate: a hand-over under way is
    // waited for, none starts afterwards. True for the call that stopped the run.
    bool stop();
    bool stopped() const { return stopped_.load(); }

    // Runs deliver unless the run has been stopped, with the gate held so that stop()
    // waits for it; false when it did not run. Deliveries of one run never overlap.
    bool pass(const std::function<void()>& deliver);

    // Whether any thread of the run is still running.
    bool running() const;

    // The run has come to its end on its own (its summary is written); stopped runs are
    // ended too.
    void finish() { finished_.store(true); }
    bool active() const { return !finished_.load() && !stopped(); }

  private:
    ThreadGroup& group_;
    mutable std::mutex threads_mutex_;
    std::vector<ThreadHandle> threads_;
    std::mutex gate_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> finished_{false};
};

// The runs under way, for a control that stops them all. Safe on any thread.
class JobList final {
  public:
    void add(std::shared_ptr<Job> job);
    // Stops every run; true when any was still active.
    bool stop_all();
    bool any_active() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace tolvani
