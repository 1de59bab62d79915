/*
 * Tallies each search target's rows, pages, time-outs and verification pages under one mutex;
 * begin_target adds a slot that add_page then updates.
 */
#include "state/search_report.h"

namespace tolvani {

void SearchReport::clear() {
    std::lock_guard lock(mutex_);
    targets_.clear();
    verification_latest_ = false;
}

int SearchReport::begin_target(int index, std::string_view host) {
    std::lock_guard lock(mutex_);
    TargetReport report;
    report.index = index;
    report.host.assign(host);
    targets_.push_back(std::move(report));
    // The slot is the new entry's index; add_page ignores slots out of range.
    return static_cast<int>(targets_.size()) - 1;
}

void SearchReport::add_page(int slot, int rows, bool timed_out, bool verification) {
    TargetReport copy;
    {
        std::lock_guard lock(mutex_);
        if (slot < 0 || slot >= static_cast<int>(targets_.size())) return;
        TargetReport& report = targets_[slot];
        report.pages += 1;
        report.rows += rows;
        report.timeouts += timed_out ? 1 : 0;
        report.verification_pages += verification ? 1 : 0;
        // Only the latest page decides, whichever worker saw it.
        verification_latest_ = verification;
        copy = report;
    }
    // Called outside the lock with a copy, so the callback can read the report without
    // deadlocking.
    if (on_page) on_page(copy);
}

std::vector<TargetReport> SearchReport::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

bool SearchReport::verification_is_latest() const {
    std::lock_guard lock(mutex_);
    return verification_latest_;
}

}  // namespace tolvani
