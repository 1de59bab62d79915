#pragma once
// Checks many links at once: up to `jobs` at a time, never more than kPerHostLimit at a
// time on one host, and each distinct link only once. The command line hands the verdicts
// on in input order; the window marks each row as its link finishes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/threads.h"
#include "linkcheck/link_state.h"

namespace tolvani {

inline constexpr int kPerHostLimit = 2;

// The host a link is fetched from, as the URL parser reads the link fetch_page requests:
// lower case, without user information or port ("" when the parser refuses the link).
std::string link_host(std::string_view url);

enum class VerdictOrder {
    InputOrder,  // each verdict once it and every earlier one are done
    AsFinished,  // each verdict as soon as its link is done
};

// Starts one more checking thread (on a ThreadGroup, or as part of a Job); an empty handle
// when none could be started.
using StartThread = std::function<ThreadHandle(std::function<void()> routine)>;
// Judges one link (it is called once for each distinct link).
using CheckLink = std::function<LinkVerdict(const std::string& url)>;
// Receives the verdict of urls[index]; calls never overlap. Links that occur more than
// once are checked once and handed over at every index they occur at.
using TakeVerdict = std::function<void(std::size_t index, const LinkVerdict& verdict)>;

// Checks urls on the calling thread and on up to jobs - 1 threads started through start,
// and returns once every one of those threads has ended: when every verdict is handed over,
// or early when the calling thread or one of the others was asked to stop (a verdict whose
// check the stop cut short is not handed over). The stop must reach every thread of the
// run, as it does when they share a ThreadGroup or a Job. True when every verdict was handed
// over.
bool run_parallel_checks(const StartThread& start, const std::vector<std::string>& urls, int jobs,
                         VerdictOrder order, const CheckLink& check, const TakeVerdict& take);

}  // namespace tolvani
