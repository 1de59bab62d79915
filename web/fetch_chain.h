#pragma once
// Pages fetched one after another, as a paged search asks for them. Each page is asked for
// once the page before it has arrived, and the exchange that brought that page asks for it,
// on its own thread: the row of fetches keeps the network's pace while the caller reads the
// pages that have come, up to two pages ahead of the one the caller comes for.

#include <functional>
#include <memory>

#include "base/text.h"
#include "web/fetch_page.h"

namespace tolvani {

class FetchChain final {
  public:
    // The URL of page n (1 to the page count), built as that page's fetch starts: on the
    // thread that waits or on an exchange thread, one call at a time, never once the chain
    // is destroyed.
    using UrlOfPage = std::function<Text(int page)>;
    // How many pages to fetch, asked once, as page 1 is about to start; called like
    // UrlOfPage.
    using PageCount = std::function<int()>;

    // Starts page 1. The stop of the thread that makes the chain ends every wait and every
    // fetch of it.
    FetchChain(int pages, UrlOfPage url_of_page);
    // Starts nothing yet: begin() or first_page_starter() does.
    FetchChain(PageCount page_count, UrlOfPage url_of_page);
    // Stops the fetch still travelling; no page is asked for after it.
    ~FetchChain();
    FetchChain(const FetchChain&) = delete;
    FetchChain& operator=(const FetchChain&) = delete;

    // Starts page 1 unless it is started already; the chain's page count.
    int begin();
    // A step that starts page 1, for the last step of another exchange: the page's exchange
    // then runs on that exchange's thread. Safe to run from any thread, at any time: once the
    // chain is gone it does nothing.
    std::function<void()> first_page_starter() const;
    // Runs then on the last page's exchange thread once that page has arrived, unless the
    // chain is gone first. False, and then is dropped, when the chain is begun and its last
    // page has ended already (or there are none): the caller does it.
    bool after_last_page(std::function<void()> then);

    // Page n, what fetch_page would return for it. Each page once, in order, on the thread
    // that made the chain. When a page was given up (its time limit passed, the thread is
    // stopping), the next one is asked for at once.
    Bytes wait(int page);
    // How page n went, once it has been waited for.
    const FetchOutcome& outcome(int page) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
    // The page last waited for, looked up again without the mutex (the caller's thread only).
    StartedFetch* waited_ = nullptr;
    int waited_page_ = 0;
};

}  // namespace tolvani
