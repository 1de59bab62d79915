#pragma once
// What each searched service or site met during one search: rows, pages, and the pages
// that brought no result page (and why). It tells an empty result ("nothing matched")
// from a failed one ("the engine could not be reached").

#include <functional>
#include <mutex>
#include <vector>

#include "base/text.h"

namespace tolvani {

// Why a page of results did not come. None: the engine's result page arrived (with or
// without results).
enum class PageProblem {
    None,
    Connect,       // the engine could not be reached (name, refused, TLS, bad address)
    Timeout,       // no answer within the time limit
    Reset,         // the connection broke before the page was whole
    Http,          // the engine answered with an HTTP error status
    Unrecognised,  // a page arrived that is not a result page
    Verification,  // the engine asked for verification instead
    TooLarge,      // the page passed 16 MB and was cut there
};

struct PageResult {
    int rows = 0;  // results on the page
    PageProblem problem = PageProblem::None;
    int http_status = 0;  // the engine's status, for PageProblem::Http
    int listed = -1;      // of them, the links not listed before (-1: all of them)
};

struct TargetReport {
    int index = 0;   // service index 1..22, or 24 and up for an extra site
    Text host;       // GBK
    int rows = 0;    // results on its pages
    int listed = 0;  // of them, the links not listed before
    int pages = 0;
    int timeouts = 0;
    int verification_pages = 0;
    int failed_pages = 0;  // pages with any problem, time-outs and verification included
    PageProblem first_problem = PageProblem::None;
    int first_http_status = 0;

    // Every page it asked for failed (none is a failure only once a page was asked for).
    bool failed() const { return pages > 0 && failed_pages == pages; }
};

// How a whole search ended.
enum class SearchEnd {
    Found,    // at least one result
    Nothing,  // the engine answered, without results
    Failed,   // no result page arrived at all
};

struct SearchOutcome {
    SearchEnd end = SearchEnd::Nothing;
    int rows = 0;                             // rows listed: each link once
    int targets = 0;                          // targets whose turn came
    int failed_targets = 0;                   // of them, those whose every page failed
    PageProblem problem = PageProblem::None;  // the first failure met, when any
    int http_status = 0;
};

class SearchReport final {
  public:
    // What is told of every page, on the worker's thread that read it (the command line
    // prints notices); fixed for the report's life.
    using PageListener = std::function<void(const TargetReport&)>;
    explicit SearchReport(PageListener on_page = {}) : on_page_(std::move(on_page)) {}

    // A new search: forget the previous one.
    void clear();
    // A worker's turn has come; returns its slot.
    int begin_target(int index, std::string_view host);
    void add_page(int slot, const PageResult& page);
    std::vector<TargetReport> targets() const;
    // True while the latest page any worker saw was a verification page.
    bool verification_is_latest() const;
    SearchOutcome outcome() const;

  private:
    const PageListener on_page_;
    mutable std::mutex mutex_;
    std::vector<TargetReport> targets_;
    bool verification_latest_ = false;
};

}  // namespace tolvani
