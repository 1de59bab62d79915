/*
 * Holds the latest search's run and report, swapping both for each new search.
 */
#include "core/latest_search.h"

namespace tolvani {

void LatestSearch::replace(std::shared_ptr<Job> run, std::shared_ptr<const SearchReport> report) {
    run_ = std::move(run);
    // A null report becomes an empty one, so report() can always dereference.
    report_ = report ? std::move(report) : std::make_shared<SearchReport>();
}

bool LatestSearch::stop() {
    if (!run_) return false;
    const bool was_active = run_->active();
    run_->stop();
    return was_active;
}

}  // namespace tolvani
