/*
 * Job keeps the threads started for one piece of work and a stopped flag that ends them. gate_
 * orders stop() against pass(): a delivery runs under it, so stop() waits for one in progress, and
 * none starts once the flag is set. JobList holds shared jobs and prunes finished ones as new ones
 * are added.
 */
#include "base/job.h"

#include <algorithm>

namespace tolvani {

ThreadHandle Job::start(std::function<void()> routine) {
    // A stopped job starts nothing and returns an empty handle.
    if (stopped()) return {};
    ThreadHandle thread = group_.start(std::move(routine));
    adopt(thread);
    return thread;
}

void Job::adopt(ThreadHandle thread) {
    if (!thread.valid()) return;
    {
        std::lock_guard lock(threads_mutex_);
        // Finished threads are dropped as new ones come, so a long check keeps a short list.
        std::erase_if(threads_, [](const ThreadHandle& t) { return !t.running(); });
        // When stopped() reports the job stopped, the thread is not kept but is asked to stop
        // below, outside the mutex.
        if (!stopped()) {
            threads_.push_back(thread);
            return;
        }
    }
    thread.request_stop();
}

bool Job::stop() {
    bool first = false;
    {
        std::lock_guard gate(gate_);
        // exchange returns the old value, so only the first call returns true.
        first = !stopped_.exchange(true);
    }
    std::vector<ThreadHandle> threads;
    {
        std::lock_guard lock(threads_mutex_);
        // Copied so request_stop runs without holding threads_mutex_.
        threads = threads_;
    }
    for (ThreadHandle& thread : threads) thread.request_stop();
    return first;
}

bool Job::pass(const std::function<void()>& deliver) {
    std::lock_guard gate(gate_);
    if (stopped_.load()) return false;
    deliver();
    return true;
}

bool Job::running() const {
    std::lock_guard lock(threads_mutex_);
    return std::any_of(threads_.begin(), threads_.end(), [](const ThreadHandle& t) { return t.running(); });
}

void JobList::add(std::shared_ptr<Job> job) {
    std::lock_guard lock(mutex_);
    // Jobs neither active nor running are dropped before each add.
    std::erase_if(jobs_, [](const std::shared_ptr<Job>& j) { return !j->active() && !j->running(); });
    jobs_.push_back(std::move(job));
}

bool JobList::stop_all() {
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs = jobs_;
    }
    bool any = false;
    for (const auto& job : jobs) {
        // active() is read before this job's stop(), so any reports jobs that were active when the
        // call came.
        any = any || job->active();
        job->stop();
    }
    return any;
}

bool JobList::any_active() const {
    std::lock_guard lock(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [](const std::shared_ptr<Job>& j) { return j->active(); });
}

}  // namespace tolvani
