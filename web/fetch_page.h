#pragma once
// Fetching one web page with a time limit.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/text.h"
#include "web/internet.h"
#include "web/transfer_error.h"

namespace tolvani {

// How a fetch went, beside the bytes it returns (which stay as described below).
struct FetchOutcome {
    bool timed_out = false;                     // the limit passed first: the bytes are the time-out message
    bool stopped = false;                       // the calling thread was asked to stop: the bytes are empty
    bool transfer_failed = false;               // no complete response arrived in time
    TransferError error = TransferError::None;  // why no complete response arrived
    int http_status = 0;                        // the final response's status; 0 when none arrived
    std::string final_url;                      // where redirects ended; "" unless the exchange ended in time
};

// The optional parameters of fetch_page, in the order of the call. An omitted one is not
// the same as one given as 0 or empty.
struct FetchOptions {
    std::optional<int> method;    // 1: POST, anything else: GET
    std::optional<Text> proxy;    // "" : direct
    std::optional<Text> headers;  // extra header lines, each ending in "\r\n"
    std::optional<Bytes> post_body;
    std::optional<Text> cookies;           // value of the Cookie header
    std::optional<int> time_limit_s;       // omitted: 60 s
    Text* received_headers = nullptr;      // written only when given and in time
    std::optional<int> result_kind;        // 0 raw, 1 UTF-8 to GBK, 2 Big5 to simplified GBK
    Text* received_cookies = nullptr;      // written only when given and in time
    std::optional<bool> follow_redirects;  // omitted: true
    FetchOutcome* outcome = nullptr;       // how the fetch went; written whenever given
};

// The page's bytes (converted as result_kind says), empty bytes when there is nothing to
// fetch, or the GBK bytes of the time-out message when the limit passes. Returns at once,
// with empty bytes, when the calling thread is asked to stop. A page above kMaxBodyBytes
// (16 MB) is cut there: its first 16 MB come back, and the outcome says it failed with
// TransferError::TooLarge. A URL the URL parser refuses is not fetched (BadUrl).
Bytes fetch_page(std::string_view url, const FetchOptions& options = {});

// A fetch started now and waited for later, so that the caller can work while the page
// travels. The time limit counts from the start, and a page counts as in time when it
// arrived within the limit, however late the caller asks for it. A fetch dropped without
// being waited for is stopped; its response goes nowhere.
class StartedFetch final {
  public:
    StartedFetch();  // nothing started: waiting gives empty bytes
    StartedFetch(StartedFetch&&) noexcept;
    StartedFetch& operator=(StartedFetch&&) noexcept;
    ~StartedFetch();

    // What fetch_page would return, once the exchange has ended, the limit has passed or the
    // fetch's stop fires (the starting thread's, unless FetchStart gave another). Call it
    // once, from one thread at a time.
    Bytes wait();
    // How it went, written by wait() (and to the options' outcome when one was given).
    const FetchOutcome& outcome() const;
    // Whether wait() would answer without waiting for the exchange: it has ended, or the
    // fetch ended without one.
    bool ended() const;

  private:
    friend StartedFetch start_fetch(std::string_view url, const FetchOptions& options, struct FetchStart how);
    struct State;
    // Ends the fetch without a page from the exchange, for the reason given.
    static void settle(State& state, TransferError error, Bytes bytes = {});
    void abandon();
    std::unique_ptr<State> state_;
};

// How a fetch is started, beyond fetch_page's options.
struct FetchStart {
    // The stop that ends the wait and the exchange; omitted: the calling thread's.
    std::optional<std::stop_token> stop;
    // Runs on the exchange thread once the exchange has ended, unless the fetch was stopped
    // or dropped first (the wait gave up on it, the caller is stopping, the program ends).
    std::function<void()> then;
    // Started from another fetch's `then`: the exchange runs on that exchange's thread as
    // soon as it is free, without waking another.
    bool after_this_exchange = false;
};

// Starts fetching on an exchange thread and returns at once. The options' pointers must stay
// valid until wait() has returned.
StartedFetch start_fetch(std::string_view url, const FetchOptions& options = {}, FetchStart how = {});

// How long the calling thread has spent in fetch_page so far: what a caller's own work
// costs beyond its fetches is its time less this.
std::chrono::nanoseconds fetch_time_of_this_thread();

// The URL as it is requested: "http://" put in front unless it starts with "http://" or
// "https://" in exactly that letter case.
Text tidy_url(std::string_view url);

// The time-out message, as GBK bytes.
const Bytes& fetch_timeout_message();

// Tests only: what an omitted time limit stands for (60 s; 0 or less restores that), so a
// time-out of a caller that always omits it can be seen in seconds.
void set_omitted_time_limit_for_tests(std::int64_t milliseconds);

}  // namespace tolvani
