/*
 * Accumulates per-target page tallies under one mutex as search workers report pages, then folds
 * them into a whole-search outcome. begin_target hands out a slot, its position in targets_, that
 * the worker passes back with each add_page; slots outside the vector are ignored.
 */
#include "core/search_report.h"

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
    return static_cast<int>(targets_.size()) - 1;
}

void SearchReport::add_page(int slot, const PageResult& page) {
    TargetReport copy;
    {
        std::lock_guard lock(mutex_);
        if (slot < 0 || slot >= static_cast<int>(targets_.size())) return;
        TargetReport& report = targets_[slot];
        report.pages += 1;
        report.rows += page.rows;
        // A listed of -1 counts every row as new: 8 rows with listed -1 adds 8, with listed 3 adds
        // 3.
        report.listed += page.listed < 0 ? page.rows : page.listed;
        report.timeouts += page.problem == PageProblem::Timeout ? 1 : 0;
        report.verification_pages += page.problem == PageProblem::Verification ? 1 : 0;
        if (page.problem != PageProblem::None) {
            if (report.failed_pages == 0) {
                report.first_problem = page.problem;
                report.first_http_status = page.http_status;
            }
            report.failed_pages += 1;
        }
        // Any worker's next page overwrites this, so one normal page clears an earlier
        // verification page.
        verification_latest_ = page.problem == PageProblem::Verification;
        // The listener gets a copy and runs after the lock is released, so it may call back into
        // this report without blocking on the non-recursive mutex.
        copy = report;
    }
    if (on_page_) on_page_(copy);
}

std::vector<TargetReport> SearchReport::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

bool SearchReport::verification_is_latest() const {
    std::lock_guard lock(mutex_);
    return verification_latest_;
}

SearchOutcome SearchReport::outcome() const {
    std::lock_guard lock(mutex_);
    SearchOutcome outcome;
    int answered_pages = 0;
    for (const TargetReport& t : targets_) {
        outcome.rows += t.listed;
        outcome.targets += 1;
        answered_pages += t.pages - t.failed_pages;
        if (t.failed()) outcome.failed_targets += 1;
        if (outcome.problem == PageProblem::None && t.failed_pages > 0) {
            outcome.problem = t.first_problem;
            outcome.http_status = t.first_http_status;
        }
    }
    // Rows win first; otherwise Failed needs no answered page and some problem. Two targets whose
    // two pages each timed out give answered 0 and Timeout, so Failed; one answered empty page
    // gives Nothing, as does a search with no targets.
    if (outcome.rows > 0)
        outcome.end = SearchEnd::Found;
    else if (answered_pages == 0 && outcome.problem != PageProblem::None)
        outcome.end = SearchEnd::Failed;
    else
        outcome.end = SearchEnd::Nothing;
    return outcome;
}

}  // namespace tolvani
