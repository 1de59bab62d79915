#pragma once
// The search worker: searches one service or extra site and hands every result it finds
// to a receiver. The window's receiver lists them, the command line's prints them.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/interruptible_lock.h"
#include "base/text.h"
#include "core/search_report.h"
#include "results/finds.h"
#include "results/result.h"
#include "search/search_target.h"

namespace tolvani {

// What the worker reads from whoever started it.
class SearchInputs {
  public:
    virtual ~SearchInputs() = default;
    virtual Text keyword() const = 0;  // GBK; read again for every page, as its fetch starts (on any thread)
    virtual int page_count() const = 0;  // read once, when the worker's turn comes (on any thread)
};

// Who takes what the worker finds. Called on the worker's thread.
class ResultReceiver {
  public:
    virtual ~ResultReceiver() = default;
    // One numbered result, its link state unchecked, its first find recorded.
    virtual void receive(ResultRow result) = 0;
    // A link already received was found again: the row numbered `number` takes the find.
    virtual void found_again(int number, const Find& find) {}
    // A page has been read and the report brought up to date.
    virtual void page_done() {}
    // The last page has been read (not called when the worker was stopped).
    virtual void target_done() {}
};

// The running number of one search's rows, and the links it has listed: a link found
// again keeps its row's number. Only the worker whose turn at the row lock has come
// numbers rows, so the numbers follow the rows; any thread may read the count.
class ResultCounter final {
  public:
    int next() { return ++value_; }
    // The number of the row of the link whose link_key() is key: a new number when the
    // key is new, and then is_new is true. Adding a link costs the same at any count.
    int number_for(std::string key, bool& is_new);
    int count() const { return value_.load(); }

  private:
    std::atomic<std::int32_t> value_{0};
    std::mutex mutex_;
    std::unordered_map<std::string, int> numbers_;
};

struct SearchContext {
    InterruptibleLock& lock;      // held while one target's pages are fetched
    InterruptibleLock& row_lock;  // held while one target's rows are handed on
    ResultCounter& counter;       // the running number of the results
    SearchReport& report;         // what each target met
    SearchInputs& inputs;
    ResultReceiver& receiver;
};

// Searches the target: waits for the
// lock, then fetches its result pages one by one and reads each as it comes. The lock
// passes to the next target once the last page has arrived; the rows are handed on once
// the targets before have handed on theirs. Runs on a thread of its own and ends
// promptly when that thread is asked to stop.
void search_worker(const SearchContext& context, const SearchTarget& target);

// The search engine's query for one page of a host's results.
Text query_url(std::string_view host, std::string_view keyword, int page);

}  // namespace tolvani
