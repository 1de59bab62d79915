#include "web/fetch_page.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "base/codepage.h"
#include "base/encoding.h"
#include "base/threads.h"
#include "web/exchange_threads.h"
#include "web/http_exchange.h"
#include "web/internet.h"
#include "web/request_slots.h"

namespace tolvani {

namespace {

constexpr std::int64_t kDefaultLimitMs = 60'000;
std::atomic<std::int64_t> g_omitted_limit_ms{kDefaultLimitMs};

// What the exchange thread and fetch_page share. The exchange owns it jointly, so an
// exchange that outlives its caller writes only into its own copy of the record.
struct PendingExchange {
    RequestSlots slots;  // the request going in, the response coming out
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable_any ended_signal;
    bool ended = false;       // guarded by mutex
    ExchangeOutcome outcome;  // written by the exchange before it ends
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

Bytes page_result(RequestSlots& slots, const FetchOptions& options) {
    if (slots.size() != kRequestSlotCount) return {};
    if (options.received_headers) *options.received_headers = bytes_to_text(slots[slot::kRawHeaders]);
    if (options.received_cookies) *options.received_cookies = bytes_to_text(slots[slot::kReceivedCookies]);
    switch (options.result_kind.value_or(0)) {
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

Bytes fetch_page(std::string_view url, const FetchOptions& options) {
    FetchOutcome ignored;
    FetchOutcome& outcome = options.outcome ? *options.outcome : ignored;
    outcome = FetchOutcome{};
    if (trim(url).empty()) {
        outcome.transfer_failed = true;
        outcome.error = TransferError::BadAddress;
        return {};
    }
    const std::stop_token caller_stop = current_stop_token();
    if (caller_stop.stop_requested()) {
        outcome.stopped = true;
        outcome.transfer_failed = true;
        outcome.error = TransferError::Stopped;
        return {};
    }

    // The record goes to the exchange as it is, and the response comes back in it: the same
    // record that a memory file would carry there and back, without copying the page twice.
    auto pending = std::make_shared<PendingExchange>();
    pending->slots = build_record(tidy_url(url), options);
    if (!fits_record(pending->slots)) {
        outcome.transfer_failed = true;
        outcome.error = TransferError::Other;
        return {};
    }

    const std::uint64_t start = uptime_ms();
    const std::int64_t limit = options.time_limit_s ? static_cast<std::int64_t>(*options.time_limit_s) * 1000
                                                    : g_omitted_limit_ms.load();
    // Nothing can arrive in time: the exchange is not even started.
    if (limit <= 0) {
        outcome.timed_out = true;
        outcome.transfer_failed = true;
        outcome.error = TransferError::TimedOut;
        return fetch_timeout_message();
    }

    internet_startup();
    const bool started = start_exchange(
        [pending] {
            http_exchange(pending->slots, pending->stop.get_token(), &pending->outcome);
            {
                std::lock_guard lock(pending->mutex);
                pending->ended = true;
            }
            pending->ended_signal.notify_all();
        },
        pending->stop);
    if (!started) {
        outcome.timed_out = true;  // no thread: nothing can arrive within the limit
        outcome.transfer_failed = true;
        outcome.error = TransferError::TimedOut;
        return fetch_timeout_message();
    }

    enum class Ending { Ended, TimedOut, Stopped } ended;
    {
        std::unique_lock lock(pending->mutex);
        for (;;) {
            if (caller_stop.stop_requested()) {
                ended = Ending::Stopped;
                break;
            }
            // An exchange that ends just as the limit is reached counts as too late.
            const auto elapsed = static_cast<std::int64_t>(uptime_ms() - start);
            if (elapsed >= limit) {
                ended = Ending::TimedOut;
                break;
            }
            if (pending->ended) {
                ended = Ending::Ended;
                break;
            }
            pending->ended_signal.wait_for(lock, caller_stop, std::chrono::milliseconds(limit - elapsed),
                                           [&pending] { return pending->ended; });
        }
    }

    if (ended != Ending::Ended) {
        // The exchange ends within moments on its pooled thread; its late response goes
        // nowhere.
        pending->stop.request_stop();
        outcome.transfer_failed = true;
        if (ended == Ending::TimedOut) {
            outcome.timed_out = true;
            outcome.error = TransferError::TimedOut;
            return fetch_timeout_message();
        }
        outcome.stopped = true;
        outcome.error = TransferError::Stopped;
        return {};
    }

    // Seen ended under the lock: the exchange no longer touches the record.
    RequestSlots slots = std::move(pending->slots);
    outcome.transfer_failed = pending->outcome.transfer_failed;
    outcome.error = pending->outcome.error;
    outcome.http_status = pending->outcome.http_status;
    outcome.final_url = std::move(pending->outcome.final_url);
    return page_result(slots, options);
}

}  // namespace tolvani
