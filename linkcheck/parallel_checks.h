#pragma once
// Checks many links at once for the command line: up to `jobs` at a time, never more than
// two at a time on one host, each result handed over in input order as soon as it and
// every earlier one are done.

#include <functional>
#include <string>
#include <vector>

#include "base/threads.h"
#include "linkcheck/link_state.h"

namespace tolvani::cli {

inline constexpr int kPerHostLimit = 2;

// The host part of a link, lower case ("" when there is none).
std::string link_host(std::string_view url);

// Starts the checks on threads of `threads` and returns at once. check judges one link;
// deliver is called, one call at a time, with each index and verdict in input order.
// A stop of the group ends the waits promptly; links not yet checked are not delivered.
void start_parallel_checks(ThreadGroup& threads, const std::vector<std::string>& urls, int jobs,
                           std::function<LinkVerdict(const std::string& url)> check,
                           std::function<void(std::size_t index, const LinkVerdict& verdict)> deliver);

}  // namespace tolvani::cli
