#include "web/exchange_threads.h"

#include <list>
#include <mutex>

namespace tolvani {

namespace {

class AbandonedExchanges final {
  public:
    ~AbandonedExchanges() {
        std::list<Entry> entries;
        {
            std::lock_guard lock(mutex_);
            entries.swap(entries_);
        }
        for (Entry& entry : entries)
            if (entry.thread.joinable()) entry.thread.join();
    }

    void adopt(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished) {
        {
            std::lock_guard lock(mutex_);
            entries_.push_back(Entry{std::move(thread), std::move(finished)});
        }
        join_ended();
    }

    std::size_t count() {
        join_ended();
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

  private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<const std::atomic<bool>> finished;
    };

    void join_ended() {
        std::list<Entry> ended;
        {
            std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end();) {
                auto next = std::next(it);
                if (it->finished->load()) ended.splice(ended.end(), entries_, it);
                it = next;
            }
        }
        for (Entry& entry : ended)
            if (entry.thread.joinable()) entry.thread.join();
    }

    std::mutex mutex_;
    std::list<Entry> entries_;
};

AbandonedExchanges& abandoned() {
    static AbandonedExchanges exchanges;
    return exchanges;
}

}  // namespace

void adopt_abandoned_exchange(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished) {
    abandoned().adopt(std::move(thread), std::move(finished));
}

std::size_t abandoned_exchange_count() { return abandoned().count(); }

}  // namespace tolvani
