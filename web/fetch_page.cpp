#include "web/fetch_page.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "base/codepage.h"
#include "base/encoding.h"
#include "base/threads.h"
#include "base/watch_wait.h"
#include "web/exchange_threads.h"
#include "web/http_exchange.h"
#include "web/internet.h"
#include "web/request_slots.h"

namespace tolvani {

namespace {

constexpr std::int64_t kDefaultLimitMs = 60'000;
// How long a waiting caller watches for the exchange's end before it sleeps: about what a
// page from a nearby server takes. A page from afar costs this much of a core, yielded to
// any thread with work.
constexpr std::chrono::microseconds kWatchBeforeSleep{1000};
std::atomic<std::int64_t> g_omitted_limit_ms{kDefaultLimitMs};

// What the exchange thread and fetch_page share. The exchange owns it jointly, so an
// exchange that outlives its caller writes only into its own copy of the record.
struct PendingExchange {
    RequestSlots slots;  // the request going in, the response coming out
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable_any ended_signal;
    bool ended = false;             // guarded by mutex
    std::uint64_t ended_at = 0;     // when it ended (uptime_ms); guarded by mutex
    std::atomic<bool> done{false};  // ended, for the caller's watch before it sleeps
    ExchangeOutcome outcome;        // written by the exchange before it ends
};

// Whether the record could be written to a memory file: no item of 4 GB or more.
bool fits_record(const RequestSlots& slots) {
    for (const Bytes& item : slots)
        if (item.size() > UINT32_MAX) return false;
    return true;
}

RequestSlots build_record(const Text& url, const FetchOptions& options) {
    RequestSlots slots(kRequestSlotCount);
    slots[slot::kUrl] = url;
    slots[slot::kMethod] = options.method.value_or(0) == 1 ? "POST" : "GET";
    slots[slot::kProxy] = options.proxy.value_or(Text());
    slots[slot::kHeaders] = options.headers.value_or(Text());
    slots[slot::kPostBody] = options.post_body.value_or(Bytes());
    slots[slot::kCookies] = options.cookies.value_or(Text());
    slots[slot::kFollowRedirects] = to_text(options.follow_redirects.value_or(true));
    return slots;
}

// What the caller's options say about the answer, kept until the fetch is waited for.
struct AnswerOptions {
    int result_kind = 0;
    Text* received_headers = nullptr;
    Text* received_cookies = nullptr;
    FetchOutcome* outcome = nullptr;
};

Bytes page_result(RequestSlots& slots, const AnswerOptions& options) {
    if (slots.size() != kRequestSlotCount) return {};
    if (options.received_headers) *options.received_headers = bytes_to_text(slots[slot::kRawHeaders]);
    if (options.received_cookies) *options.received_cookies = bytes_to_text(slots[slot::kReceivedCookies]);
    switch (options.result_kind) {
        case 1:
            return utf8_to_gbk_until_zero(bytes_to_text(slots[slot::kBody]));
        case 2:
            return big5_to_simplified_gbk(bytes_to_text(slots[slot::kBody]));
        default:
            return std::move(slots[slot::kBody]);
    }
}

}  // namespace

Text tidy_url(std::string_view url) {
    if (url.starts_with("http://") || url.starts_with("https://")) return Text(url);
    return "http://" + Text(url);
}

void set_omitted_time_limit_for_tests(std::int64_t milliseconds) {
    g_omitted_limit_ms.store(milliseconds > 0 ? milliseconds : kDefaultLimitMs);
}

const Bytes& fetch_timeout_message() {
    static const Bytes message = utf8_to_gbk(
        "超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时返回＂的值设置长一些。");
    return message;
}

struct StartedFetch::State {
    AnswerOptions options;
    FetchOutcome outcome;
    std::optional<Bytes> settled;  // the answer when no exchange was started
    std::shared_ptr<PendingExchange> pending;
    std::stop_token caller_stop;
    std::uint64_t start = 0;
    std::int64_t limit = 0;
    bool waited = false;
};

StartedFetch::StartedFetch() = default;
StartedFetch::StartedFetch(StartedFetch&&) noexcept = default;

StartedFetch& StartedFetch::operator=(StartedFetch&& other) noexcept {
    if (this != &other) {
        abandon();
        state_ = std::move(other.state_);
    }
    return *this;
}

StartedFetch::~StartedFetch() { abandon(); }

void StartedFetch::abandon() {
    // The exchange ends within moments on its pooled thread; its late response goes nowhere.
    if (state_ && state_->pending && !state_->waited) state_->pending->stop.request_stop();
}

const FetchOutcome& StartedFetch::outcome() const {
    static const FetchOutcome none;
    return state_ ? state_->outcome : none;
}

bool StartedFetch::ended() const {
    if (!state_ || state_->waited || state_->settled) return true;
    return state_->pending->done.load(std::memory_order_acquire);
}

void StartedFetch::settle(State& state, TransferError error, Bytes bytes) {
    state.outcome.transfer_failed = true;
    state.outcome.error = error;
    state.outcome.timed_out = error == TransferError::TimedOut;
    state.outcome.stopped = error == TransferError::Stopped;
    state.settled = std::move(bytes);
}

StartedFetch start_fetch(std::string_view url, const FetchOptions& options, FetchStart how) {
    StartedFetch fetch;
    fetch.state_ = std::make_unique<StartedFetch::State>();
    StartedFetch::State& state = *fetch.state_;
    state.options = {options.result_kind.value_or(0), options.received_headers, options.received_cookies,
                     options.outcome};
    if (trim(url).empty()) {
        StartedFetch::settle(state, TransferError::BadAddress);
        return fetch;
    }
    state.caller_stop = how.stop ? *how.stop : current_stop_token();
    if (state.caller_stop.stop_requested()) {
        StartedFetch::settle(state, TransferError::Stopped);
        return fetch;
    }

    // The record goes to the exchange as it is, and the response comes back in it: the same
    // record that a memory file would carry there and back, without copying the page twice.
    auto pending = std::make_shared<PendingExchange>();
    pending->slots = build_record(tidy_url(url), options);
    if (!fits_record(pending->slots)) {
        StartedFetch::settle(state, TransferError::Other);
        return fetch;
    }

    state.start = uptime_ms();
    state.limit = options.time_limit_s ? static_cast<std::int64_t>(*options.time_limit_s) * 1000
                                       : g_omitted_limit_ms.load();
    // Nothing can arrive in time: the exchange is not even started.
    if (state.limit <= 0) {
        StartedFetch::settle(state, TransferError::TimedOut, fetch_timeout_message());
        return fetch;
    }

    internet_startup();
    auto exchange = [pending, then = std::move(how.then)] {
        http_exchange(pending->slots, pending->stop.get_token(), &pending->outcome);
        {
            std::lock_guard lock(pending->mutex);
            pending->ended_at = uptime_ms();
            pending->ended = true;
        }
        pending->done.store(true, std::memory_order_release);
        pending->ended_signal.notify_all();
        if (then && !pending->stop.stop_requested()) then();
    };
    const bool started = how.after_this_exchange ? start_exchange_next(std::move(exchange), pending->stop)
                                                 : start_exchange(std::move(exchange), pending->stop);
    if (!started) {
        // No thread: nothing can arrive within the limit.
        StartedFetch::settle(state, TransferError::TimedOut, fetch_timeout_message());
        return fetch;
    }
    state.pending = std::move(pending);
    return fetch;
}

Bytes StartedFetch::wait() {
    if (!state_ || state_->waited) return {};
    State& state = *state_;
    state.waited = true;
    if (state.options.outcome) *state.options.outcome = FetchOutcome{};
    const auto finish = [&state](Bytes bytes) {
        if (state.options.outcome) *state.options.outcome = state.outcome;
        return bytes;
    };
    if (state.settled) return finish(std::move(*state.settled));

    PendingExchange& pending = *state.pending;
    watch_until(
        [&] { return pending.done.load(std::memory_order_acquire) || state.caller_stop.stop_requested(); },
        kWatchBeforeSleep);
    enum class Ending { Ended, TimedOut, Stopped } ended;
    {
        std::unique_lock lock(pending.mutex);
        for (;;) {
            if (state.caller_stop.stop_requested()) {
                ended = Ending::Stopped;
                break;
            }
            // An exchange that ends just as the limit is reached counts as too late.
            if (pending.ended) {
                ended = static_cast<std::int64_t>(pending.ended_at - state.start) < state.limit
                            ? Ending::Ended
                            : Ending::TimedOut;
                break;
            }
            const auto elapsed = static_cast<std::int64_t>(uptime_ms() - state.start);
            if (elapsed >= state.limit) {
                ended = Ending::TimedOut;
                break;
            }
            pending.ended_signal.wait_for(lock, state.caller_stop,
                                          std::chrono::milliseconds(state.limit - elapsed),
                                          [&pending] { return pending.ended; });
        }
    }

    if (ended != Ending::Ended) {
        pending.stop.request_stop();
        if (ended == Ending::TimedOut) {
            settle(state, TransferError::TimedOut);
            return finish(fetch_timeout_message());
        }
        settle(state, TransferError::Stopped);
        return finish({});
    }

    // Seen ended under the lock: the exchange no longer touches the record.
    RequestSlots slots = std::move(pending.slots);
    state.outcome.transfer_failed = pending.outcome.transfer_failed;
    state.outcome.error = pending.outcome.error;
    state.outcome.http_status = pending.outcome.http_status;
    state.outcome.final_url = std::move(pending.outcome.final_url);
    return finish(page_result(slots, state.options));
}

namespace {
thread_local std::chrono::nanoseconds t_fetch_time{0};
}  // namespace

Bytes fetch_page(std::string_view url, const FetchOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    Bytes page = start_fetch(url, options).wait();
    t_fetch_time += std::chrono::steady_clock::now() - start;
    return page;
}

std::chrono::nanoseconds fetch_time_of_this_thread() { return t_fetch_time; }

}  // namespace tolvani
