#pragma once
// The window's latest search: the run that the next search, the stop control or the
// window's closing ends, and the report of what it met. GUI thread only.

#include <memory>

#include "base/job.h"
#include "core/search_report.h"

namespace tolvani {

class LatestSearch final {
  public:
    // A new search takes the place of the one before, which must have been stopped.
    void replace(std::shared_ptr<Job> run, std::shared_ptr<const SearchReport> report);
    // Stops the search; true when it was still active (neither ended nor stopped).
    bool stop();
    bool active() const { return run_ && run_->active(); }
    // What the latest search met (an empty report before the first).
    const SearchReport& report() const { return *report_; }

  private:
    std::shared_ptr<Job> run_;
    std::shared_ptr<const SearchReport> report_ = std::make_shared<SearchReport>();
};

}  // namespace tolvani
