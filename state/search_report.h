#pragma once
// What each searched service or site met during the latest search: rows, pages,
// verification pages and time-outs. It explains an empty result ("the engine asked for
// verification" is not "nothing found").

#include <functional>
#include <mutex>
#include <vector>

#include "base/text.h"

namespace tolvani {

struct TargetReport {
    int index = 0;  // service index 1..22, or 24 and up for an extra site
    Text host;      // GBK
    int rows = 0;
    int pages = 0;
    int timeouts = 0;
    int verification_pages = 0;
};

class SearchReport final {
  public:
    // A new search: forget the previous one.
    void clear();
    // A worker's turn has come; returns its slot.
    int begin_target(int index, std::string_view host);
    void add_page(int slot, int rows, bool timed_out, bool verification);
    std::vector<TargetReport> targets() const;
    // True while the latest page any worker saw was a verification page.
    bool verification_is_latest() const;

    // Called after every change, on the worker's thread (the command line prints notices).
    std::function<void(const TargetReport&)> on_page;

  private:
    mutable std::mutex mutex_;
    std::vector<TargetReport> targets_;
    bool verification_latest_ = false;
};

}  // namespace tolvani
