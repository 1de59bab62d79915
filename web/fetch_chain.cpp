#include "web/fetch_chain.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <stop_token>

#include "base/threads.h"

namespace tolvani {

namespace {

// Pages fetched ahead of the one the caller comes for: enough to keep the network's pace
// while it reads, few enough that a reader slower than the network does not gather the
// whole row in memory.
constexpr int kPagesAhead = 2;

}  // namespace

// Shared with the exchanges of the chain, which ask for the next page through it. Whoever
// comes first starts a page (the exchange before it, or the waiting caller); the other
// finds it started.
struct FetchChain::State {
    State(PageCount count, UrlOfPage url, std::stop_token caller_stop)
        : page_count(std::move(count)), url_of_page(std::move(url)), stop(std::move(caller_stop)) {}

    // Begins the chain (unless it is begun) and starts page n when it is the next page of
    // the chain and the chain is not gone. from_exchange: called by another exchange as its
    // last step; then a page too far ahead of the caller waits for it.
    static void start(const std::shared_ptr<State>& self, int n, bool from_exchange) {
        std::lock_guard lock(self->mutex);
        start_locked(self, n, from_exchange, from_exchange);
    }

    // limited: not when n is more than kPagesAhead beyond the page the caller comes for.
    static void start_locked(const std::shared_ptr<State>& self, int n, bool from_exchange, bool limited) {
        State& s = *self;
        // A stopped caller's chain asks for nothing more, from whichever thread would start it.
        if (s.closed || s.stop.stop_requested()) return;
        if (s.pages < 0) s.pages = std::max(0, s.page_count());
        // Pages start one after another, each once: never one skipped, never one twice.
        if (n != s.last_started + 1 || n > s.pages) return;
        if (limited && n > s.next_to_wait + kPagesAhead) return;  // the caller resumes the row
        FetchStart how;
        how.stop = s.stop;
        how.after_this_exchange = from_exchange;
        const std::weak_ptr<State> weak = self;
        if (n < s.pages)
            how.then = [weak, n] {
                if (const std::shared_ptr<State> chain = weak.lock()) start(chain, n + 1, true);
            };
        else
            how.then = [weak] {
                if (const std::shared_ptr<State> chain = weak.lock()) chain->last_page_arrived();
            };
        s.fetches.push_back(start_fetch(s.url_of_page(n), {}, std::move(how)));
        s.last_started = n;
    }

    // The caller comes for page n: starts it unless it is started, and lets the pages up to
    // kPagesAhead beyond it travel, resuming a row held back from the last page started once
    // that one is in (until then, its exchange goes on itself). Page n's fetch, or null when
    // there is none.
    static StartedFetch* caller_comes_for(const std::shared_ptr<State>& self, int n) {
        State& s = *self;
        std::lock_guard lock(s.mutex);
        if (s.closed || n < 1) return nullptr;
        s.next_to_wait = std::max(s.next_to_wait, n);
        if (s.last_started < n)
            start_locked(self, n, false, false);
        else if (s.fetch_locked(s.last_started)->ended())
            start_locked(self, s.last_started + 1, false, true);
        return s.fetch_locked(n);
    }

    // Page n's fetch once it is started, else null. Under the mutex: the exchanges add pages.
    StartedFetch* fetch_locked(int n) {
        if (n < 1 || n > last_started) return nullptr;
        return &fetches[static_cast<std::size_t>(n - 1)];
    }

    // Under the mutex, so that the step never runs once the chain is gone.
    void last_page_arrived() {
        std::lock_guard lock(mutex);
        last_arrived = true;
        if (closed || !after_last) return;
        const std::function<void()> then = std::move(after_last);
        after_last = nullptr;
        then();
    }

    std::mutex mutex;
    bool closed = false;          // guarded by mutex
    int pages = -1;               // guarded by mutex; -1 until begun, then fixed
    const PageCount page_count;   // called under mutex only
    const UrlOfPage url_of_page;  // called under mutex only
    const std::stop_token stop;
    // Page n at [n - 1], added under mutex as it starts. A deque, so that a page's fetch stays
    // where it is while the caller waits on it and later pages are added; however many pages
    // are asked for, only those started take room.
    std::deque<StartedFetch> fetches;
    std::function<void()> after_last;  // guarded by mutex
    bool last_arrived = false;         // guarded by mutex
    // The page the caller waits for next, or reads; the last page started. Guarded by mutex.
    int next_to_wait = 1;
    int last_started = 0;
};

FetchChain::FetchChain(int pages, UrlOfPage url_of_page)
    : FetchChain([pages] { return pages; }, std::move(url_of_page)) {
    begin();
}

FetchChain::FetchChain(PageCount page_count, UrlOfPage url_of_page)
    : state_(std::make_shared<State>(std::move(page_count), std::move(url_of_page), current_stop_token())) {}

FetchChain::~FetchChain() {
    std::deque<StartedFetch> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        dropped = std::move(state_->fetches);
    }
    // Dropping a fetch stops its exchange, which then asks for nothing more.
}

int FetchChain::begin() {
    State::start(state_, 1, false);
    std::lock_guard lock(state_->mutex);
    return std::max(0, state_->pages);
}

std::function<void()> FetchChain::first_page_starter() const {
    return [weak = std::weak_ptr<State>(state_)] {
        if (const std::shared_ptr<State> chain = weak.lock()) State::start(chain, 1, true);
    };
}

bool FetchChain::after_last_page(std::function<void()> then) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.pages >= 0) {
        const StartedFetch* last = s.fetch_locked(s.pages);
        if (s.pages == 0 || s.last_arrived || (last && last->ended())) return false;
    }
    s.after_last = std::move(then);
    return true;
}

Bytes FetchChain::wait(int page) {
    // One look under the mutex a page: the exchange that brought the page before is starting
    // the next one under it, and a caller kept waiting there would have to be woken.
    StartedFetch* fetch = State::caller_comes_for(state_, page);  // starts it unless the page before did
    waited_ = fetch;
    waited_page_ = page;
    if (!fetch) return {};
    Bytes body = fetch->wait();
    // Given up on when its limit passed, the page's exchange asks for nothing: the next page
    // is asked for now.
    if (fetch->outcome().timed_out) State::start(state_, page + 1, false);
    return body;
}

const FetchOutcome& FetchChain::outcome(int page) const {
    static const FetchOutcome none;
    // The page just waited for stays where it is until the chain goes.
    if (page == waited_page_ && waited_) return waited_->outcome();
    const StartedFetch* fetch = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        fetch = state_->fetch_locked(page);
    }
    return fetch ? fetch->outcome() : none;
}

}  // namespace tolvani
