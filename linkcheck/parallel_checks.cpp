#include "app/cli/parallel_checks.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "base/log.h"
#include "base/text.h"

namespace tolvani::cli {

namespace {

struct Schedule {
    std::vector<std::string> urls;
    std::vector<std::string> hosts;
    std::function<LinkVerdict(const std::string&)> check;
    std::function<void(std::size_t, const LinkVerdict&)> deliver;

    std::mutex mutex;
    std::condition_variable_any host_freed;
    std::vector<bool> taken;
    std::map<std::string, int> active;  // checks running on each host
    std::vector<std::optional<LinkVerdict>> done;
    std::size_t next_to_deliver = 0;
    std::mutex delivering;  // deliveries one at a time, in input order
};

// The earliest link not taken yet whose host has room; nullopt when there is none.
std::optional<std::size_t> first_with_room_locked(Schedule& s) {
    for (std::size_t i = 0; i < s.urls.size(); ++i)
        if (!s.taken[i] && s.active[s.hosts[i]] < kPerHostLimit) return i;
    return std::nullopt;
}

bool all_taken_locked(const Schedule& s) {
    return std::all_of(s.taken.begin(), s.taken.end(), [](bool t) { return t; });
}

// Takes the next link to check, waiting while every host left is busy; nullopt when
// nothing is left or the thread is asked to stop.
std::optional<std::size_t> take(Schedule& s) {
    std::unique_lock lock(s.mutex);
    std::optional<std::size_t> pick;
    const bool ready = s.host_freed.wait(lock, current_stop_token(), [&] {
        pick = first_with_room_locked(s);
        return pick.has_value() || all_taken_locked(s);
    });
    if (!ready || !pick) return std::nullopt;
    s.taken[*pick] = true;
    ++s.active[s.hosts[*pick]];
    return pick;
}

void finish(Schedule& s, std::size_t index, const LinkVerdict& verdict) {
    {
        std::lock_guard lock(s.mutex);
        --s.active[s.hosts[index]];
        s.done[index] = verdict;
    }
    s.host_freed.notify_all();
    // Whoever holds `delivering` hands over every result that is next in line.
    std::lock_guard delivering(s.delivering);
    for (;;) {
        std::optional<LinkVerdict> next;
        std::size_t at = 0;
        {
            std::lock_guard lock(s.mutex);
            if (s.next_to_deliver < s.urls.size() && s.done[s.next_to_deliver]) {
                at = s.next_to_deliver++;
                next = s.done[at];
            }
        }
        if (!next) return;
        s.deliver(at, *next);
    }
}

}  // namespace

std::string link_host(std::string_view url) {
    std::string_view rest = url;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    rest = rest.substr(0, rest.find(':'));
    return to_lower(rest);
}

void start_parallel_checks(ThreadGroup& threads, const std::vector<std::string>& urls, int jobs,
                           std::function<LinkVerdict(const std::string& url)> check,
                           std::function<void(std::size_t index, const LinkVerdict& verdict)> deliver) {
    auto schedule = std::make_shared<Schedule>();
    schedule->urls = urls;
    for (const std::string& url : urls) schedule->hosts.push_back(link_host(url));
    schedule->check = std::move(check);
    schedule->deliver = std::move(deliver);
    schedule->taken.assign(urls.size(), false);
    schedule->done.resize(urls.size());

    const std::size_t workers =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), urls.size());
    for (std::size_t w = 0; w < workers; ++w) {
        threads.start([schedule] {
            while (const std::optional<std::size_t> index = take(*schedule)) {
                LinkVerdict verdict;  // Unknown, reason Failed, should the check fail
                try {
                    verdict = schedule->check(schedule->urls[*index]);
                } catch (...) {
                    log_caught_exception("a link check");
                }
                if (stop_requested()) return;
                finish(*schedule, *index, verdict);
            }
        });
    }
}

}  // namespace tolvani::cli
