#include "web/fetch_chain.h"

#include <mutex>
#include <stop_token>
#include <vector>

#include "base/threads.h"

namespace tolvani {

// Shared with the exchanges of the chain, which ask for the next page through it. Whoever
// comes first starts a page (the exchange before it, or the waiting caller); the other
// finds it started.
struct FetchChain::State {
    State(int page_count, UrlOfPage url, std::stop_token caller_stop)
        : pages(page_count < 0 ? 0 : page_count),
          url_of_page(std::move(url)),
          stop(std::move(caller_stop)),
          fetches(static_cast<std::size_t>(pages) + 1),
          started(static_cast<std::size_t>(pages) + 1, false) {}

    // Starts page n unless it is started already, is not a page of the chain or the chain is
    // gone. from_exchange: called by the exchange of page n - 1 as its last step.
    static void start(const std::shared_ptr<State>& self, int n, bool from_exchange) {
        State& s = *self;
        std::lock_guard lock(s.mutex);
        if (s.closed || n < 1 || n > s.pages || s.started[static_cast<std::size_t>(n)]) return;
        FetchStart how;
        how.stop = s.stop;
        how.after_this_exchange = from_exchange;
        if (n < s.pages)
            how.then = [weak = std::weak_ptr<State>(self), n] {
                if (const std::shared_ptr<State> chain = weak.lock()) start(chain, n + 1, true);
            };
        s.fetches[static_cast<std::size_t>(n)] = start_fetch(s.url_of_page(n), {}, std::move(how));
        s.started[static_cast<std::size_t>(n)] = true;
    }

    std::mutex mutex;
    bool closed = false;  // guarded by mutex
    const int pages;
    const UrlOfPage url_of_page;  // called under mutex only
    const std::stop_token stop;
    // Page n at [n]; each is written once, under mutex, and then only used by the caller.
    std::vector<StartedFetch> fetches;
    std::vector<bool> started;  // guarded by mutex
};

FetchChain::FetchChain(int pages, UrlOfPage url_of_page)
    : state_(std::make_shared<State>(pages, std::move(url_of_page), current_stop_token())) {
    State::start(state_, 1, false);
}

FetchChain::~FetchChain() {
    std::vector<StartedFetch> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        dropped = std::move(state_->fetches);
    }
    // Dropping a fetch stops its exchange, which then asks for nothing more.
}

Bytes FetchChain::wait(int page) {
    State::start(state_, page, false);  // unless the page before it did
    StartedFetch* fetch = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        if (page < 1 || page > state_->pages || !state_->started[static_cast<std::size_t>(page)]) return {};
        fetch = &state_->fetches[static_cast<std::size_t>(page)];
    }
    Bytes body = fetch->wait();
    // Given up on when its limit passed, the page's exchange asks for nothing: the next page
    // is asked for now.
    if (fetch->outcome().timed_out) State::start(state_, page + 1, false);
    return body;
}

bool FetchChain::arrived(int page) const {
    std::lock_guard lock(state_->mutex);
    if (page < 1 || page > state_->pages || !state_->started[static_cast<std::size_t>(page)]) return false;
    return state_->fetches[static_cast<std::size_t>(page)].ended();
}

const FetchOutcome& FetchChain::outcome(int page) const {
    static const FetchOutcome none;
    if (page < 1 || page > state_->pages) return none;
    return state_->fetches[static_cast<std::size_t>(page)].outcome();
}

}  // namespace tolvani
