#include "linkcheck/parallel_checks.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/log.h"
#include "web/fetch_page.h"
#include "web/url_parts.h"

namespace tolvani {

namespace {

// One run of checks, shared by its threads: the last of them may still be waking the
// others when the calling thread sees the run over and returns. The calling thread returns
// only once every thread of the run has stopped using check and take.
struct Schedule {
    Schedule(const CheckLink& c, const TakeVerdict& t, VerdictOrder o) : check(c), take(t), order(o) {}

    const CheckLink& check;
    const TakeVerdict& take;
    const VerdictOrder order;

    std::vector<std::string> links;                // each distinct link once, in first-seen order
    std::vector<std::size_t> host_of;              // the host of each distinct link
    std::vector<std::vector<std::size_t>> places;  // the input indexes each distinct link is at
    std::vector<std::size_t> distinct_of;          // the distinct link at each input index
    std::size_t input_count = 0;

    std::mutex mutex;
    std::condition_variable_any changed;  // a host was freed, a thread left or the run stops
    std::vector<bool> taken;
    std::size_t first_untaken = 0;
    std::vector<int> active;  // checks running on each host
    std::size_t full_hosts = 0;
    std::vector<std::optional<LinkVerdict>> done;
    std::size_t next_in_order = 0;
    std::size_t handed_over = 0;
    std::size_t threads = 0;  // threads in the run, the calling one included
    bool stopping = false;    // a thread of the run was asked to stop: the others leave too

    std::mutex delivering;  // hand-overs one at a time
};

// The earliest distinct link not taken yet whose host has room; nullopt when there is none.
std::optional<std::size_t> first_with_room_locked(Schedule& s) {
    while (s.first_untaken < s.links.size() && s.taken[s.first_untaken]) ++s.first_untaken;
    if (s.full_hosts == s.active.size()) return std::nullopt;
    for (std::size_t i = s.first_untaken; i < s.links.size(); ++i)
        if (!s.taken[i] && s.active[s.host_of[i]] < kPerHostLimit) return i;
    return std::nullopt;
}

// Takes the next link to check, waiting while every host left is busy; nullopt when
// nothing is left or the run stops.
std::optional<std::size_t> take_next(Schedule& s) {
    std::unique_lock lock(s.mutex);
    std::optional<std::size_t> pick;
    const bool ready = s.changed.wait(lock, current_stop_token(), [&] {
        if (s.stopping) return true;
        pick = first_with_room_locked(s);
        return pick.has_value() || s.first_untaken == s.links.size();
    });
    if (!ready || s.stopping || !pick) return std::nullopt;
    s.taken[*pick] = true;
    if (++s.active[s.host_of[*pick]] == kPerHostLimit) ++s.full_hosts;
    return pick;
}

void hand_over(Schedule& s, std::size_t index, const LinkVerdict& verdict) {
    s.take(index, verdict);
    std::lock_guard lock(s.mutex);
    ++s.handed_over;
}

void finish(Schedule& s, std::size_t link, const LinkVerdict& verdict) {
    {
        std::lock_guard lock(s.mutex);
        if (s.active[s.host_of[link]]-- == kPerHostLimit) --s.full_hosts;
        s.done[link] = verdict;
    }
    s.changed.notify_all();
    std::lock_guard delivering(s.delivering);
    if (s.order == VerdictOrder::AsFinished) {
        for (const std::size_t index : s.places[link]) hand_over(s, index, verdict);
        return;
    }
    // Whoever holds `delivering` hands over every verdict that is next in line.
    for (;;) {
        std::optional<LinkVerdict> next;
        std::size_t at = 0;
        {
            std::lock_guard lock(s.mutex);
            if (s.next_in_order < s.input_count && s.done[s.distinct_of[s.next_in_order]]) {
                at = s.next_in_order++;
                next = s.done[s.distinct_of[at]];
            }
        }
        if (!next) return;
        hand_over(s, at, *next);
    }
}

void work(Schedule& s) {
    while (const std::optional<std::size_t> link = take_next(s)) {
        LinkVerdict verdict;  // Unknown, reason Failed, should the check fail
        try {
            verdict = s.check(s.links[*link]);
        } catch (...) {
            log_caught_exception("a link check");
        }
        if (stop_requested()) break;  // a check the stop cut short is not judged
        finish(s, *link, verdict);
    }
    {
        std::lock_guard lock(s.mutex);
        if (stop_requested()) s.stopping = true;
        --s.threads;
    }
    s.changed.notify_all();
}

}  // namespace

std::string link_host(std::string_view url) {
    // The host the fetch connects to: the link as it is requested, through the URL parser.
    const std::optional<UrlParts> parts = parse_url(tidy_url(url));
    return parts ? parts->host : std::string();
}

bool run_parallel_checks(const StartThread& start, const std::vector<std::string>& urls, int jobs,
                         VerdictOrder order, const CheckLink& check, const TakeVerdict& take) {
    const auto run = std::make_shared<Schedule>(check, take, order);
    Schedule& s = *run;
    s.input_count = urls.size();
    {
        std::unordered_map<std::string_view, std::size_t> seen;
        std::unordered_map<std::string, std::size_t> hosts;
        for (std::size_t i = 0; i < urls.size(); ++i) {
            const auto [it, fresh] = seen.try_emplace(urls[i], s.links.size());
            if (fresh) {
                s.links.push_back(urls[i]);
                s.host_of.push_back(hosts.try_emplace(link_host(urls[i]), hosts.size()).first->second);
                s.places.emplace_back();
            }
            s.places[it->second].push_back(i);
            s.distinct_of.push_back(it->second);
        }
        s.active.assign(hosts.size(), 0);
    }
    s.taken.assign(s.links.size(), false);
    s.done.resize(s.links.size());
    if (s.links.empty()) return true;

    const std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), s.links.size());
    s.threads = threads;
    for (std::size_t t = 1; t < threads; ++t) {
        if (start([run] { work(*run); }).valid()) continue;
        std::lock_guard lock(s.mutex);
        --s.threads;
    }
    work(s);
    // Every thread leaves promptly once the run is over or stopped.
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] { return s.threads == 0; });
    return s.handed_over == urls.size();
}

}  // namespace tolvani
